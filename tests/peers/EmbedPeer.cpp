// A tiny suite program on the framework that serves the test scheme "orvtest": a document that holds
// the URL of its hand-off file and a view that fills itself with one colour and shows the URL. Started
// by a container with the embedding switch, it is shown in place like any program of the suite.
//
// Its environment steers it for the tests:
//   ORVANTA_EMBED_PEER_LOG   a file it appends "start <pid>", "url <url>", "shown", "bar <x> <y> <cx> <cy>"
//                            (its resize bar in its in-place window), "rects <cx> <cy>" (the
//                            container placed the object anew), "end" lines to
//   ORVANTA_EMBED_PEER_COPY  where it copies the hand-off file before it reads it
//   ORVANTA_EMBED_PEER_CRASH "1": it kills itself once it has been shown in place
//   ORVANTA_EMBED_PEER_POST  a command id: once shown in place it posts its outermost window (its main
//                            window's last parent) a WM_CLOSE, a control's notification and then
//                            WM_COMMAND with the id, and logs "outermost self" or "outermost other"
#include "framework/OleBase/OleBaseApp.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "framework/OleBase/OleBaseFrame.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/SingleDocTemplate.h"
#include "platform/docview/View.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/menu/Menu.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WinUser.h"

#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern const CLSID clsid = {0x5E1B0A77, 0x2C41, 0x4D5A, {0x9B, 0x3E, 0x61, 0x0F, 0x7A, 0x22, 0xC4, 0x18}};

namespace {

const UINT kTemplateID = 128;
const UINT WM_PEER_CRASH = WM_APP + 7;
const UINT WM_PEER_POST = WM_APP + 8;

const ORV_STRINGENTRY g_strings[] = {
    {kTemplateID, "Embed Peer\nPeer\nPeer\nPeer Files (*.epr)\n.Epr\nOrvantaEmbedPeer\nEmbed Peer Document"},
};
const ORV_MENUITEM g_menuItems[] = {
    {MF_POPUP, 0, "&File"}, {MF_STRING, ID_FILE_NEW, "&New"}, {MF_STRING, 57665, "E&xit"},
    {MF_END, 0, nullptr},   {MF_POPUP, 0, "&Peer"},           {MF_STRING, 100, "&Colour"},
    {MF_END, 0, nullptr},
};
const ORV_MENUTEMPLATE g_menus[] = {{kTemplateID, g_menuItems, sizeof g_menuItems / sizeof g_menuItems[0]}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, nullptr, 0, g_menus, 1, nullptr, 0};

void Log(const std::string& strLine) {
    if (const char* pszLog = std::getenv("ORVANTA_EMBED_PEER_LOG"); pszLog && *pszLog)
        std::ofstream(pszLog, std::ios::app) << strLine << std::endl;
}

class CPeerDoc : public COleBaseDoc {
    DECLARE_DYNCREATE(CPeerDoc)

public:
    BOOL OnOpenEmbedding(LPCTSTR lpszFileName) override {
        if (const char* pszCopy = std::getenv("ORVANTA_EMBED_PEER_COPY"); pszCopy && *pszCopy) {
            std::string strHost;
            AfxHostPath(lpszFileName, strHost);
            std::error_code ec;
            std::filesystem::copy_file(strHost, pszCopy, std::filesystem::copy_options::overwrite_existing,
                                       ec);
        }
        return COleBaseDoc::OnOpenEmbedding(lpszFileName);
    }
    void Serialize(CArchive& ar) override {
        COleBaseDoc::Serialize(ar);
        if (!ar.IsStoring())
            Log("url " + std::string(m_header.m_strURL.GetString()));
    }
    BOOL HasURL() override { return !m_header.m_strURL.IsEmpty(); }
    void OnSetItemRects(int cx, int cy) override {
        Log("rects " + std::to_string(cx) + " " + std::to_string(cy));
        COleBaseDoc::OnSetItemRects(cx, cy);
    }
    void OnReconnect() override {
        Log("shown");
        CWnd* pMainWnd = AfxGetApp()->m_pMainWnd;
        if (QWidget* pWidget = pMainWnd && IsInPlaceActive() ? WidgetFromHwnd(pMainWnd->m_hWnd) : nullptr) {
            // Where the resize bar lies in the in-place window, below its menu and bars.
            if (CWnd* pBar = pMainWnd->GetDlgItem(AFX_IDW_RESIZE_BAR)) {
                CRect bar, frame;
                pBar->GetWindowRect(&bar);
                pMainWnd->GetWindowRect(&frame);
                Log("bar " + std::to_string(bar.left - frame.left) + " " +
                    std::to_string(bar.top - frame.top) + " " + std::to_string(bar.Width()) + " " +
                    std::to_string(bar.Height()));
            }
            Log("window " + std::to_string(static_cast<unsigned long>(pWidget->winId())));
        }
        if (const char* pszCrash = std::getenv("ORVANTA_EMBED_PEER_CRASH"); pszCrash && *pszCrash == '1')
            if (CWnd* pMain = AfxGetApp()->m_pMainWnd)
                pMain->PostMessage(WM_PEER_CRASH, 0, 0);
        if (const char* pszPost = std::getenv("ORVANTA_EMBED_PEER_POST"); pszPost && *pszPost)
            if (CWnd* pMain = AfxGetApp()->m_pMainWnd)
                pMain->PostMessage(WM_PEER_POST, static_cast<WPARAM>(std::atoi(pszPost)), 0);
    }
};
IMPLEMENT_DYNCREATE(CPeerDoc, COleBaseDoc)

// The in-place frame; on the test's word it dies as a crashing program does, after its show was answered.
class CPeerFrame : public COleBaseFrame {
    DECLARE_DYNCREATE(CPeerFrame)

protected:
    LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override {
        if (nMsg == WM_PEER_CRASH)
            raise(SIGKILL);
        if (nMsg == WM_PEER_POST) {
            CWnd* pTop = this;
            while (CWnd* pUp = pTop->GetParent())
                pTop = pUp;
            Log(pTop == this ? "outermost self" : "outermost other");
            // Only the command may reach the container.
            pTop->PostMessage(WM_CLOSE, 0, 0);
            pTop->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(wParam), BN_CLICKED), 1);
            pTop->PostMessage(WM_COMMAND, static_cast<WPARAM>(wParam), 0);
            return 0;
        }
        return COleBaseFrame::WindowProc(nMsg, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(CPeerFrame, COleBaseFrame)

class CPeerView : public CView {
    DECLARE_DYNCREATE(CPeerView)

public:
    void OnDraw(CDC* pDC) override {
        CRect rect;
        GetClientRect(&rect);
        CBrush brush(RGB(0, 160, 80));
        pDC->FillRect(&rect, &brush);
        auto* pDoc = dynamic_cast<CPeerDoc*>(GetDocument());
        if (pDoc)
            pDC->TextOut(10, 10, pDoc->GetHeader().m_strURL);
    }
};
IMPLEMENT_DYNCREATE(CPeerView, CView)

class CPeerApp : public COleBaseApp {
public:
    CPeerApp() {
        AddSchemeCommand("View Peer Document");
        AddSchemeFilter(0, "orvtest:*");
        AddURLType("orvtest");
    }
    BOOL InitInstance() override {
        Log("start " + std::to_string(getpid()));
        m_hInstance = AfxRegisterResourceTable(&g_table);
        auto* pTemplate = new CSingleDocTemplate(kTemplateID, RUNTIME_CLASS(CPeerDoc),
                                                 RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CPeerView));
        RegisterDocTemplate(pTemplate, RUNTIME_CLASS(CPeerFrame), "&Show");
        if (m_bStartWithoutUI)
            return TRUE;
        OnFileNew();
        return TRUE;
    }
    int ExitInstance() override {
        Log("end");
        return COleBaseApp::ExitInstance();
    }
};

} // namespace

CPeerApp thePeerApp;
