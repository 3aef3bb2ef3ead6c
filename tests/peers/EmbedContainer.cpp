// embed_container: a small container program on the platform alone. Its frame's view holds, in place,
// the object of the class named by its first argument, made from a hand-off file holding the URL of its
// second argument; the item keeps the class library's placement. It appends to the file that
// ORVANTA_CONTAINER_LOG names "view <cx> <cy>" (the view's client size), "shown <state>" after the verb,
// and "place <left> <top> <right> <bottom>" each time the server asks for a new place.
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Module.h"
#include "platform/ole/OleClientItem.h"
#include "platform/ole/Storage.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const UINT IDR_MAINFRAME = 128;
const UINT WM_EMBED = WM_APP + 1;

const ORV_STRINGENTRY g_strings[] = {{IDR_MAINFRAME, "container"}};
const ORV_RESOURCE_TABLE g_table = {g_strings, 1, nullptr, 0, nullptr, 0, nullptr, 0};

void Log(const std::string& strLine) {
    if (const char* pszLog = std::getenv("ORVANTA_CONTAINER_LOG"); pszLog && *pszLog)
        std::ofstream(pszLog, std::ios::app) << strLine << std::endl;
}

// The hand-off file: a compound file of the class whose "Contents" holds the header with the value 1
// and the URL.
bool WriteHandOff(const char* pszFile, REFCLSID clsid, const std::string& strURL) {
    IStorage* pStorage = nullptr;
    if (StgCreateDocfile(pszFile, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0,
                         &pStorage) != S_OK)
        return false;
    WriteClassStg(pStorage, clsid);
    IStream* pStream = nullptr;
    bool bWritten = false;
    if (pStorage->CreateStream("Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream) ==
        S_OK) {
        std::vector<BYTE> bytes = {1, 0, 0, 0, static_cast<BYTE>(strURL.size())};
        bytes.insert(bytes.end(), strURL.begin(), strURL.end());
        bytes.push_back(0);
        bytes.push_back(0);
        ULONG nWritten = 0;
        bWritten = pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &nWritten) == S_OK &&
                   nWritten == bytes.size();
        pStream->Release();
    }
    bWritten = bWritten && pStorage->Commit(STGC_ONLYIFCURRENT) == S_OK;
    pStorage->Release();
    return bWritten;
}

class CItem : public COleClientItem {
public:
    BOOL OnChangeItemPosition(const CRect& rectPos) override {
        Log("place " + std::to_string(rectPos.left) + " " + std::to_string(rectPos.top) + " " +
            std::to_string(rectPos.right) + " " + std::to_string(rectPos.bottom));
        return COleClientItem::OnChangeItemPosition(rectPos);
    }
};

class CContainerView : public CView {
public:
    void OnDraw(CDC* pDC) override {
        CRect rect;
        GetClientRect(&rect);
        pDC->FillSolidRect(&rect, RGB(40, 40, 120));
    }
    void PostNcDestroy() override {}
};

class CContainerFrame : public CFrameWnd {
public:
    CContainerView m_view;
    CItem m_item;
    std::string m_strClassId, m_strURL;

    LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override {
        if (nMsg == WM_EMBED) {
            Embed();
            return 0;
        }
        return CFrameWnd::WindowProc(nMsg, wParam, lParam);
    }

private:
    void Embed() {
        CRect rect;
        m_view.GetClientRect(&rect);
        Log("view " + std::to_string(rect.Width()) + " " + std::to_string(rect.Height()));
        CLSID clsid = CLSID_NULL;
        char szFolder[260] = "", szFile[260] = "";
        if (CLSIDFromString(m_strClassId.c_str(), &clsid) != S_OK ||
            !GetTempPath(sizeof szFolder, szFolder) || !GetTempFileName(szFolder, "afx", 0, szFile) ||
            !WriteHandOff(szFile, clsid, m_strURL)) {
            Log("no hand-off file");
            return;
        }
        if (m_item.CreateFromFile(szFile, clsid))
            m_item.DoVerb(OLEIVERB_SHOW, &m_view);
        DeleteFile(szFile);
        Log("shown " + std::to_string(m_item.GetItemState()));
    }
};

class CContainerApp : public CWinApp {
public:
    CContainerApp() : CWinApp("container") {}

    BOOL InitInstance() override {
        m_hInstance = AfxRegisterResourceTable(&g_table);
        const std::vector<std::string> args = AfxSplitCommandLine(m_lpCmdLine ? m_lpCmdLine : "");
        if (args.size() < 2)
            return FALSE;
        auto* pFrame = new CContainerFrame;
        pFrame->m_strClassId = args[0];
        pFrame->m_strURL = args[1];
        if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
            return FALSE;
        if (!pFrame->m_view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pFrame,
                                   AFX_IDW_PANE_FIRST, nullptr))
            return FALSE;
        pFrame->SetActiveView(&pFrame->m_view, FALSE);
        pFrame->SetWindowPos(nullptr, 20, 20, 640, 420, SWP_NOZORDER);
        pFrame->RecalcLayout();
        pFrame->SetTitle("embed container");
        pFrame->ShowWindow(SW_SHOW);
        m_pMainWnd = pFrame;
        pFrame->PostMessage(WM_EMBED, 0, 0);
        return TRUE;
    }
};

CContainerApp g_app;

} // namespace
