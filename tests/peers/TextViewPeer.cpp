// textview_peer: a frame with the framework's text view fed a known text, with the commands a program
// gives it (Copy, Select All, Find, Find Next, Print), for the tests that use it by mouse and keyboard.
// Every tenth of a second it writes where the view's client area is on the screen and the size of a
// character cell, as "x y cx cy", to the file that ORVANTA_PEER_INFO names.
#include "framework/TextView/TextView.h"
#include "platform/classlib/StdIds.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

const UINT IDR_MAINFRAME = 128;
const UINT_PTR TIMER_INFO = 1;

const char kText[] = "First line of the known text\r\n"
                     "alpha beta gamma delta\r\n"
                     "the needle is here, and a Needle there\r\n"
                     "\x1b[31mred words\x1b[0m and plain ones\r\n"
                     "last line\r\n"
                     "see http://www.example.com/page for more\r\n";

const ORV_STRINGENTRY g_strings[] = {{IDR_MAINFRAME, "textview"}};
const ORV_MENUITEM g_menu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_STRING, ID_EDIT_SELECT_ALL, "Select &All"},
    {MF_STRING, ID_EDIT_INVERT_SELECTION, "&Invert Selection"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_FIND, "&Find...\tCtrl+F"},
    {MF_STRING, ID_EDIT_REPEAT, "Find &Next\tF3"},
    {MF_END, 0, nullptr},
};
const ORV_MENUTEMPLATE g_menus[] = {{IDR_MAINFRAME, g_menu, static_cast<int>(std::size(g_menu))}};
const ACCEL g_keys[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY, VK_F3, ID_EDIT_REPEAT},
};
const ORV_ACCELTABLE g_accels[] = {{IDR_MAINFRAME, g_keys, static_cast<int>(std::size(g_keys))}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, nullptr, 0, g_menus, 1, g_accels, 1};

class CPeerFrame : public CFrameWnd {
public:
    CTextView* m_pView = nullptr; // deletes itself with its window

    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        const char* pszInfo = std::getenv("ORVANTA_PEER_INFO");
        if (nIDEvent != TIMER_INFO || !pszInfo || !m_pView)
            return;
        POINT origin{0, 0};
        m_pView->ClientToScreen(&origin);
        const CSize cell = m_pView->GetCellSize();
        const std::string strTemp = std::string(pszInfo) + ".part";
        if (FILE* pFile = std::fopen(strTemp.c_str(), "w")) {
            std::fprintf(pFile, "%d %d %d %d\n", static_cast<int>(origin.x), static_cast<int>(origin.y),
                         static_cast<int>(cell.cx), static_cast<int>(cell.cy));
            if (std::fclose(pFile) == 0)
                std::rename(strTemp.c_str(), pszInfo);
        }
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPeerFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CPeerApp : public CWinApp {
public:
    CPeerApp() : CWinApp("textview") {}

    BOOL InitInstance() override {
        m_hInstance = AfxRegisterResourceTable(&g_table);
        auto* pFrame = new CPeerFrame;
        if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
            return FALSE;
        auto* pView = new CTextView;
        if (!pView->Create(nullptr, "text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pFrame,
                           AFX_IDW_PANE_FIRST))
            return FALSE;
        pFrame->m_pView = pView;
        pFrame->SetActiveView(pView, FALSE);
        pFrame->RecalcLayout();
        pFrame->SetWindowPos(nullptr, 20, 20, 640, 400, SWP_NOZORDER);
        pFrame->SetTitle("Text - textview");
        pFrame->ShowWindow(SW_SHOW);
        m_pMainWnd = pFrame;
        pView->AppendString(kText);
        pView->ScrollToPosition(CPoint(0, 0));
        pFrame->SetTimer(TIMER_INFO, 100);
        return TRUE;
    }
};

CPeerApp g_app;

} // namespace
