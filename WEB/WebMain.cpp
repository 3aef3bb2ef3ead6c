// The web browser's one application object.
#include "WEB/WebApp.h"

CWebApp theApp;
