// The web browser's resource table: its document strings.
#include "WEB/res/WebResources.h"

namespace {

const ORV_STRINGENTRY g_webStrings[] = {
    // Window title, document name, File New name, filter name, filter extension, file type id and
    // file type name.
    {IDR_WEBTYPE, "web\nPage\nPage\nWeb Pages (*.web)\n.Web\nBrelmontWeb\nWeb Page"},
};

const ORV_RESOURCE_TABLE g_webResources = {g_webStrings, sizeof g_webStrings / sizeof g_webStrings[0],
                                           nullptr, 0};

} // namespace

const ORV_RESOURCE_TABLE* GetWebResourceTable() {
    return &g_webResources;
}
