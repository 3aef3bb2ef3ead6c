// Starting OLE: our OLE layer needs no process-wide start, so this only honours the test switch.
#include "platform/ole/OleInit.h"

#include "platform/kernel/Trace.h"

#include <cstdlib>
#include <cstring>

BOOL AfxOleInit() {
    const char* pszFail = std::getenv("ORVANTA_FAIL_OLE_INIT");
    if (pszFail != nullptr && *pszFail != '\0' && std::strcmp(pszFail, "0") != 0) {
        TRACE("AfxOleInit fails: ORVANTA_FAIL_OLE_INIT is set\n");
        return FALSE;
    }
    return TRUE;
}
