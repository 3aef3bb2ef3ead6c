// The component creator's one application object.
#include "creator/ComponentCreatorApp.h"

CComponentCreatorApp theApp;
