// The application state that the application object enters for the layers below it.
#include "platform/user/AppState.h"

CAppState& AfxAppState() {
    static CAppState s_state;
    return s_state;
}

CWnd* AfxGetMainWnd() {
    CWnd** ppMainWnd = AfxAppState().m_ppMainWnd;
    return ppMainWnd ? *ppMainWnd : nullptr;
}

LPCTSTR AfxGetAppName() {
    const LPCTSTR* ppszAppName = AfxAppState().m_ppszAppName;
    return ppszAppName && *ppszAppName ? *ppszAppName : "";
}

HINSTANCE AfxGetInstanceHandle() {
    const HINSTANCE* phInstance = AfxAppState().m_phInstance;
    return phInstance ? *phInstance : nullptr;
}
