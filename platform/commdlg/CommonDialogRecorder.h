// The common-dialog recorder: tests see every file dialog, folder browser, print dialog, find dialog and
// colour dialog as data and answer them from a script.
#pragma once

#include "platform/classlib/String.h"
#include "platform/dialog/WinDialog.h"
#include "platform/types/WinTypes.h"

#include <deque>
#include <vector>

// One dialog as the platform was asked to show it, and the answer it got.
struct CommonDialogRecord {
    enum Kind { kOpenFile, kSaveFile, kFolder, kPrintSetup, kPrint, kPrintPreview, kFind, kColour };
    Kind nKind = kOpenFile;
    HWND hWndOwner = nullptr;
    CString strTitle;
    CString strFileName; // the proposed name (file dialogs)
    CString strInitialDir;
    CString strFilter; // the filter pairs joined by "|" (file dialogs)
    CString strDefExt;
    DWORD dwFlags = 0;
    int nAnswer = 0;            // IDOK or IDCANCEL
    CString strPath;            // the path answered, in Windows form; empty for IDCANCEL
    CString strFindWhat;        // the find dialog's text as it opened
    COLORREF crColour = 0;      // the colour dialog's colour as it opened
    COLORREF crCustom[16] = {}; // its custom colours as it opened
};

// One scripted answer. The find dialog takes its text and flags (FR_DOWN, FR_MATCHCASE, FR_WHOLEWORD) as
// if typed and pressed Find Next; the colour dialog its colour and, when bCustom, its custom colours.
struct CommonDialogAnswer {
    int nAnswer = IDCANCEL;
    CString strPath;
    CString strText;
    DWORD dwFlags = 0;
    COLORREF crColour = 0;
    BOOL bCustom = FALSE;
    COLORREF crCustom[16] = {};
};

// While an instance lives, file dialogs and the folder browser show nothing: each is recorded and
// answered with the next queued answer, IDCANCEL when the queue is empty. Instances nest; the newest
// records until it is destroyed. User-interface thread only.
class CCommonDialogRecorder {
public:
    CCommonDialogRecorder();
    ~CCommonDialogRecorder();
    CCommonDialogRecorder(const CCommonDialogRecorder&) = delete;
    CCommonDialogRecorder& operator=(const CCommonDialogRecorder&) = delete;

    // The next dialog answers IDOK with the path (Windows or host form), or IDCANCEL.
    void QueueOK(LPCSTR lpszPath);
    void QueueCancel();
    // The next find dialog searches for the text with the flags; the next colour dialog answers IDOK
    // with the colour, and sets its 16 custom colours when pCustom is given.
    void QueueFind(LPCSTR lpszText, DWORD dwFlags);
    void QueueColour(COLORREF crColour, const COLORREF* pCustom = nullptr);

    int GetCount() const { return static_cast<int>(m_records.size()); }
    // A copy of dialog nIndex (0 is the first); an empty record when there is none.
    CommonDialogRecord GetAt(int nIndex) const;
    CommonDialogRecord GetLast() const;
    int GetPendingAnswers() const { return static_cast<int>(m_answers.size()); }

    // For the dialogs. NextAnswer takes the next queued answer (path in Windows form); FALSE when no
    // recorder is active. Record stores the dialog with the answer it finally gave.
    static BOOL IsActive();
    static BOOL NextAnswer(int& nAnswer, CString& strPath);
    static BOOL NextAnswer(CommonDialogAnswer& answer);
    static void Record(const CommonDialogRecord& record);

private:
    CCommonDialogRecorder* m_pOuter = nullptr;
    std::vector<CommonDialogRecord> m_records;
    std::deque<CommonDialogAnswer> m_answers;
};
