/*
 * Runs the browser application inside the test process. The constructor fills in the command line
 * and module handle, Start runs both start steps, and the getters reach document and view through
 * m_pMainWnd, giving null unless that is a frame window holding the expected type.
 */
#include "tests/WEB/WebTestApp.h"

#include "WEB/WebDoc.h"
#include "WEB/WebView.h"
#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Module.h"

CTestWebApp::CTestWebApp(const char* pszCmdLine) : m_strLine(pszCmdLine) {
    // Points into m_strLine's own buffer, so that string must stay unchanged while the application
    // lives.
    m_lpCmdLine = m_strLine.data();
    m_hInstance = GetModuleHandle(nullptr);
}

BOOL CTestWebApp::Start() {
    return InitApplication() && InitInstance();
}

CWebDoc* CTestWebApp::GetDoc() {
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    return pFrame ? dynamic_cast<CWebDoc*>(pFrame->GetActiveDocument()) : nullptr;
}

CWebView* CTestWebApp::GetView() {
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    return pFrame ? dynamic_cast<CWebView*>(pFrame->GetActiveView()) : nullptr;
}

void CTestWebApp::Close(std::unique_ptr<CTestWebApp>& pApp) {
    if (pApp && pApp->m_pMainWnd)
        pApp->m_pMainWnd->DestroyWindow();
    pApp.reset();
}
