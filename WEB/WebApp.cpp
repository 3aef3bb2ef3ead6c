// CWebApp: the web browser's application object.
#include "WEB/WebApp.h"

#include "framework/OleBase/RegistryKey.h"
#include "platform/kernel/FileSystem.h"
#include "platform/user/FrameWnd.h"

CWebApp::CWebApp() {
    AddSchemeWildcard('*', 1, -1, "a-z", "0-9", "-", nullptr);
    AddSchemeWildcard('$', 0, -1, "0-9", nullptr);
    AddSchemeWildcard('#', 0, -1, "a-z", "0-9", "$_-.+", "!*'(),", "%", ";:@&=", "~[]{}|\\^`", nullptr);
    AddSchemeCommand("View Web Page");
    AddSchemeFilter(0, "[<][URL:]http://*.*{.*}[:$][/#{/#}[?#]][>]");
    AddSchemeFilter(1, "web.*{.*}[:$][/#{/#}[?#]][>]");
    AddSchemeFilter(1, "www.*{.*}[:$][/#{/#}[?#]][>]");
    AddSchemeFilter(2, "*.*{.*}[:$][/#{/#}[?#]][>]");
    AddURLType("http");
    m_nFirstTip = 9940001;
    m_nTips = 10;
}

void CWebApp::CreateWebFolders() {
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    CString strPath = general.ReadString(CString("HomePath"));
    if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] != '\\')
        strPath += '\\';
    strPath += "Application Extensions\\Web";
    if (CreateDirectory(strPath, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        CreateDirectory(strPath + "\\Cache", nullptr);
}

void CWebApp::WriteFirstRunSettings() {
    if (static_cast<int>(GetProfileInt("Settings", "Cache Mode", -1)) != -1)
        return;
    WriteProfileInt("Settings", "Cache Mode", 2);
    WriteProfileInt("Settings", "Cache Size", 10);
    WriteProfileInt("Settings", "Cache Expiry Time", 365);
    WriteProfileInt("Settings", "Cache Expiry", 0);
}

BOOL CWebApp::InitInstance() {
    CreateWebFolders();
    WriteFirstRunSettings();
    if (m_bStartWithoutUI)
        return TRUE;

    // The browser's own frame, document and view come with the document template; until then the
    // program shows a plain main window.
    auto* pFrame = new CFrameWnd;
    if (!pFrame->Create(nullptr, "web")) {
        delete pFrame;
        return FALSE;
    }
    m_pMainWnd = pFrame;
    pFrame->ShowWindow(m_nCmdShow);
    pFrame->UpdateWindow();
    return TRUE;
}
