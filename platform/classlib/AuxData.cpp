// The class library's recorded system facts.
#include "platform/classlib/AuxData.h"

// The platform behaves as a 4.0 system.
AUX_DATA afxData = {0x400};
