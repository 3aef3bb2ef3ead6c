// CWebApp: the web browser's application object.
#include "WEB/WebApp.h"

#include "WEB/WebDoc.h"
#include "WEB/WebFrame.h"
#include "WEB/WebView.h"
#include "WEB/res/WebResources.h"
#include "framework/OleBase/OleBaseFrame.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/classlib/SingleDocTemplate.h"
#include "platform/kernel/FileSystem.h"
#include "platform/user/FrameWnd.h"

// The web browser's OLE class id.
extern const CLSID clsid = {0x39347180, 0x5896, 0x11CE, {0x9C, 0xD1, 0x00, 0x00, 0xC0, 0x3A, 0x4A, 0x87}};

namespace {

// The menu and accelerators shown while another program's document is active in place in the browser.
const UINT IDR_WEBTYPE_CNTR_IP = 143;

} // namespace

CWebApp::CWebApp() {
    AfxRegisterResourceTable(GetWebResourceTable());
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
    Enable3dControls();
    LoadStdProfileSettings(4);

    auto* pTemplate = new CSingleDocTemplate(IDR_WEBTYPE, RUNTIME_CLASS(CWebDoc), RUNTIME_CLASS(CWebFrame),
                                             RUNTIME_CLASS(CWebView));
    RegisterDocTemplate(pTemplate, RUNTIME_CLASS(COleBaseFrame), "Connect");
    pTemplate->SetContainerInfo(IDR_WEBTYPE_CNTR_IP);
    if (m_bStartWithoutUI)
        return TRUE;

    OnFileNew();
    if (m_pMainWnd)
        m_pMainWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}
