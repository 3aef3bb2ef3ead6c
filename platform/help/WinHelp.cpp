// WinHelp over our own help files: checks the request, reports what is missing, then shows it.
#include "platform/help/WinHelp.h"

#include "platform/help/HelpDisplay_p.h"
#include "platform/help/HelpFile.h"
#include "platform/help/WinHelpRecorder.h"
#include "platform/kernel/UiThread.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WinUser.h"

#include <QApplication>

#include <map>

namespace {

// The id tables of WM_HELP are outside data; a table without its terminator stops here.
const size_t kMaxHelpIdPairs = 4096;

// The contents topic that HELP_SETCONTENTS chose, per file.
std::map<CString, DWORD, CStringNoCaseLess>& ContentsTopics() {
    // Lives until the program ends, so a choice outlasts the request that made it. There is no
    // lock: WinHelp, its one user, refuses other threads first.
    static std::map<CString, DWORD, CStringNoCaseLess> topics;
    return topics;
}

// Copies the table so that the recorder and the later lookup share one bounded list. {100,
// 9940001, 0, 0} gives {100, 9940001}. Only a pair with both values zero ends the table, so a
// control with context 0 is kept. A null table gives an empty list.
std::vector<DWORD> CopyHelpIds(DWORD_PTR dwData) {
    std::vector<DWORD> ids;
    const DWORD* pIds = reinterpret_cast<const DWORD*>(dwData);
    if (pIds == nullptr)
        return ids;
    for (size_t i = 0; i < kMaxHelpIdPairs && (pIds[0] != 0 || pIds[1] != 0); ++i, pIds += 2) {
        ids.push_back(pIds[0]);
        ids.push_back(pIds[1]);
    }
    return ids;
}

void ReportMissingFile(HWND hWnd, const CString& strFile) {
    CString strText;
    strText.Format("Cannot open the Help file \"%s\".", strFile.GetString());
    MessageBox(hWnd, strText, "Help", MB_OK | MB_ICONEXCLAMATION);
}

void ReportMissingTopic(HWND hWnd, const CString& strFile, DWORD nContext) {
    CString strText;
    strText.Format("The Help file \"%s\" has no topic %lu.", strFile.GetString(),
                   static_cast<unsigned long>(nContext));
    MessageBox(hWnd, strText, "Help", MB_OK | MB_ICONEXCLAMATION);
}

// Loads the file, reporting it when it cannot be read.
bool LoadFile(HWND hWnd, const CString& strFile, CHelpFile* pFile) {
    if (pFile->Load(strFile))
        return true;
    ReportMissingFile(hWnd, strFile);
    // Set after the message box, whose own calls could otherwise replace the error the caller
    // reads.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
}

// The topic of the context in the file, reporting a missing file or topic.
const HelpTopic* LoadTopic(HWND hWnd, const CString& strFile, DWORD nContext, CHelpFile* pFile) {
    if (!LoadFile(hWnd, strFile, pFile))
        return nullptr;
    // The topic belongs to *pFile, so the caller must keep that object while it uses the result.
    const HelpTopic* pTopic = pFile->FindTopic(nContext);
    if (pTopic == nullptr) {
        ReportMissingTopic(hWnd, strFile, nContext);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    return pTopic;
}

} // namespace

BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, DWORD_PTR dwData) {
    if (!AfxAssertUIThread("WinHelp"))
        return FALSE;
    WinHelpRequest request;
    request.hWnd = hWndMain;
    request.strFile = lpszHelp;
    request.nCommand = uCommand;
    request.dwData = dwData;
    if (uCommand == HELP_WM_HELP || uCommand == HELP_CONTEXTMENU)
        request.helpIds = CopyHelpIds(dwData);
    // RecordRequest stands first in the condition so that the request is recorded even when there
    // is no QApplication. bDisplay holds back only the help displays; loading, lookups and error
    // reports below go on without it.
    const bool bDisplay = CWinHelpRecorder::RecordRequest(request) &&
                          qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    const CString& strFile = request.strFile;
    // Keeps the low 32 bits. The id table commands do not use this value, since their dwData is an
    // address.
    const DWORD nContext = static_cast<DWORD>(dwData);
    CHelpFile file;

    switch (uCommand) {
    case HELP_QUIT:
        if (bDisplay)
            CloseHelpDisplays();
        return TRUE;

    case HELP_SETCONTENTS:
        // Stored without opening the file; whether the topic exists is checked when the contents
        // are shown. A later choice for the same file replaces this one.
        ContentsTopics()[strFile] = nContext;
        return TRUE;

    case HELP_CONTEXTPOPUP: {
        const HelpTopic* pTopic = LoadTopic(hWndMain, strFile, nContext, &file);
        if (pTopic == nullptr)
            return FALSE;
        if (bDisplay)
            ShowHelpPopup(pTopic->strText);
        return TRUE;
    }

    case HELP_CONTEXT: {
        const HelpTopic* pTopic = LoadTopic(hWndMain, strFile, nContext, &file);
        if (pTopic == nullptr)
            return FALSE;
        if (bDisplay)
            ShowHelpWindow(strFile, file, pTopic->nContext);
        return TRUE;
    }

    case HELP_CONTENTS:
    case HELP_FINDER:
    case HELP_HELPONHELP: {
        if (!LoadFile(hWndMain, strFile, &file))
            return FALSE;
        // The first topic is the fallback, and the chosen one replaces it only if the file still
        // has it. With topics 9940001 and 9940002 and a choice of 9940002, the second is shown; a
        // choice of 9940009 shows the first. A file without topics gives 0.
        DWORD nShow = file.GetTopics().empty() ? 0 : file.GetTopics().front().nContext;
        auto it = ContentsTopics().find(strFile);
        if (it != ContentsTopics().end() && file.FindTopic(it->second) != nullptr)
            nShow = it->second;
        if (bDisplay)
            ShowHelpWindow(strFile, file, nShow);
        return TRUE;
    }

    case HELP_WM_HELP:
    case HELP_CONTEXTMENU: {
        // The control's context from the table; a control without one gets the fixed answer, and a
        // context of -1 asks for no help at all.
        const DWORD nCtrlId = static_cast<DWORD>(GetDlgCtrlID(hWndMain));
        const DWORD* pContext = nullptr;
        // Steps over the copied pairs, id at i and context at i + 1. The first pair with the
        // control's id wins.
        for (size_t i = 0; i + 1 < request.helpIds.size(); i += 2) {
            if (request.helpIds[i] == nCtrlId) {
                pContext = &request.helpIds[i + 1];
                break;
            }
        }
        if (pContext == nullptr) {
            if (bDisplay)
                ShowHelpPopup(ORV_HELP_NO_TOPIC_TEXT);
            return TRUE;
        }
        // Comes before LoadTopic, so a control that wants no help succeeds even when the help file
        // cannot be read.
        if (*pContext == static_cast<DWORD>(-1))
            return TRUE;
        const HelpTopic* pTopic = LoadTopic(hWndMain, strFile, *pContext, &file);
        if (pTopic == nullptr)
            return FALSE;
        if (bDisplay)
            ShowHelpPopup(pTopic->strText);
        return TRUE;
    }

    default:
        // An unknown command has already been recorded by now, but touches no file and no display.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
