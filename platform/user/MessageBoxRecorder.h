// The message-box recorder: tests see every box as data and answer it from a script.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <deque>
#include <initializer_list>
#include <vector>

// One box as MessageBox received it, and the answer it got.
struct MessageBoxRecord {
    HWND hWnd = nullptr;
    CString strCaption;
    CString strText;
    UINT nType = 0;
    int nAnswer = 0;

    UINT GetButtons() const { return nType & 0x0000000FU; }
    UINT GetIcon() const { return nType & 0x000000F0U; }
};

// While an instance lives, MessageBox shows nothing: it stores each box here and answers with the next
// queued answer, or with the box's default button when the queue is empty. Instances nest; the newest
// one records until it is destroyed. Boxes may come from any thread; all members are safe to call
// while they do.
class CMessageBoxRecorder {
public:
    CMessageBoxRecorder();
    ~CMessageBoxRecorder();
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;

    // Answers for the next boxes, in order (IDYES, IDNO...).
    void QueueAnswer(int nAnswer);
    void QueueAnswers(std::initializer_list<int> answers);

    int GetCount() const;
    // A copy of box nIndex (0 is the first); an empty record when there is no such box.
    MessageBoxRecord GetAt(int nIndex) const;
    std::vector<MessageBoxRecord> GetRecords() const;
    // The last box, or an empty record.
    MessageBoxRecord GetLast() const;
    // Answers still queued.
    int GetPendingAnswers() const;
    void Clear();

    // The beeps of MessageBeep, by type, in order.
    std::vector<UINT> GetBeeps() const;

    // For MessageBox: when a recorder is active, stores the box, sets *pnAnswer and returns TRUE.
    static BOOL RecordBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, int* pnAnswer);
    // For MessageBeep: TRUE when a recorder took the beep.
    static BOOL RecordBeep(UINT uType);

private:
    CMessageBoxRecorder* m_pOuter = nullptr;
    std::vector<MessageBoxRecord> m_records;
    std::deque<int> m_answers;
    std::vector<UINT> m_beeps;
};

// Appends one box to the ORVANTA_MSGBOX_LOG file: the caption, a tab and the text, with every line end
// (CR LF, LF or CR) in either written as the two characters \n, then one LF. One write per line, so
// boxes of several threads and processes do not mix. Returns FALSE when the variable is unset or the
// file cannot be written.
BOOL AppendMessageBoxLog(LPCSTR lpCaption, LPCSTR lpText);
// The line AppendMessageBoxLog writes, without its LF.
CString FormatMessageBoxLogLine(LPCSTR lpCaption, LPCSTR lpText);
// TRUE when ORVANTA_MSGBOX_LOG is set: the program runs unattended, so pop-up menus choose nothing and
// the file dialogs and the folder browser answer Cancel, each logged as "<kind>\t<title or first item>".
BOOL AfxIsUnattendedRun();
