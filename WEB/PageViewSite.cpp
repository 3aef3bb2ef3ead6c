// The page's view: the active web view's site, or the stand-in a test put in its place.
#include "WEB/PageViewSite.h"

#include "WEB/PageElement.h"
#include "platform/user/Wnd.h"

namespace {

CPageViewSite* g_pOverride = nullptr;

} // namespace

CPageViewSite* GetActivePageView() {
    if (g_pOverride)
        return g_pOverride;
    return dynamic_cast<CPageViewSite*>(GetActiveWebView());
}

void SetPageViewOverride(CPageViewSite* pSite) {
    g_pOverride = pSite;
}
