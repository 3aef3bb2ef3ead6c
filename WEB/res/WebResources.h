// The web browser's own resource ids and its resource table.
#pragma once

#include "platform/kernel/Module.h"

// The document template: its menu, accelerators, icon and document strings.
#define IDR_WEBTYPE 128

// The web browser's strings, registered by the application's constructor.
const ORV_RESOURCE_TABLE* GetWebResourceTable();
