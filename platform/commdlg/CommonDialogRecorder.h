// The common-dialog recorder: tests see every file dialog, folder browser and print set-up as data and answer them from a
// script.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <deque>
#include <vector>

// One dialog as the platform was asked to show it, and the answer it got.
struct CommonDialogRecord {
    enum Kind { kOpenFile, kSaveFile, kFolder, kPrintSetup };
    Kind nKind = kOpenFile;
    HWND hWndOwner = nullptr;
    CString strTitle;
    CString strFileName; // the proposed name (file dialogs)
    CString strInitialDir;
    CString strFilter; // the filter pairs joined by "|" (file dialogs)
    CString strDefExt;
    DWORD dwFlags = 0;
    int nAnswer = 0; // IDOK or IDCANCEL
    CString strPath; // the path answered, in Windows form; empty for IDCANCEL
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

    int GetCount() const { return static_cast<int>(m_records.size()); }
    // A copy of dialog nIndex (0 is the first); an empty record when there is none.
    CommonDialogRecord GetAt(int nIndex) const;
    CommonDialogRecord GetLast() const;
    int GetPendingAnswers() const { return static_cast<int>(m_answers.size()); }

    // For the dialogs. NextAnswer takes the next queued answer (path in Windows form); FALSE when no
    // recorder is active. Record stores the dialog with the answer it finally gave.
    static BOOL IsActive();
    static BOOL NextAnswer(int& nAnswer, CString& strPath);
    static void Record(const CommonDialogRecord& record);

private:
    struct CAnswer {
        int nAnswer;
        CString strPath;
    };
    CCommonDialogRecorder* m_pOuter = nullptr;
    std::vector<CommonDialogRecord> m_records;
    std::deque<CAnswer> m_answers;
};
