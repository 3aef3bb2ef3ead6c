// The message-box recorder and the program-wide box log.
#include "platform/user/MessageBoxRecorder.h"

#include "platform/user/MessageBox.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// One lock for the chain of recorders and their contents: boxes may come from worker threads while
// the test thread reads the records.
std::mutex& RecorderMutex() {
    // A function-local static is built on first use, and by one thread only, so the lock is ready
    // even for a recorder constructed during static initialization.
    static std::mutex mutex;
    return mutex;
}

// Head of a linked list that runs from the newest recorder outwards through m_pOuter. Read and
// change it only under RecorderMutex.
CMessageBoxRecorder* g_pActiveRecorder = nullptr;

// Turns each line end into a backslash and an n, so one box stays on one log line. A null string
// gives an empty one.
CString EscapeLineEnds(LPCSTR psz) {
    CString str;
    if (psz == nullptr)
        return str;
    for (const char* p = psz; *p != '\0'; ++p) {
        if (*p == '\r') {
            // CR LF is taken as a pair, so it yields one escape and not two. Looking at p[1] stays
            // within the string, since at worst it is the terminator.
            if (p[1] == '\n')
                ++p;
            str += "\\n";
        } else if (*p == '\n') {
            str += "\\n";
        } else {
            str += *p;
        }
    }
    return str;
}

} // namespace

CMessageBoxRecorder::CMessageBoxRecorder() {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // The former head is remembered before this recorder replaces it, and records again once this
    // one is destroyed.
    m_pOuter = g_pActiveRecorder;
    g_pActiveRecorder = this;
}

CMessageBoxRecorder::~CMessageBoxRecorder() {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // Unlink wherever this one sits, so an out-of-order destruction leaves no dangling recorder.
    for (CMessageBoxRecorder** pp = &g_pActiveRecorder; *pp != nullptr; pp = &(*pp)->m_pOuter) {
        // Walking the links rather than the objects treats the head and an inner recorder alike.
        // If the outer of two goes first, the inner one's m_pOuter becomes null and the inner one
        // keeps recording.
        if (*pp == this) {
            *pp = m_pOuter;
            break;
        }
    }
}

void CMessageBoxRecorder::QueueAnswer(int nAnswer) {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // The answer is not compared with the buttons of the box that will use it, so a script must
    // match the order and kind of boxes.
    m_answers.push_back(nAnswer);
}

void CMessageBoxRecorder::QueueAnswers(std::initializer_list<int> answers) {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // The whole list goes in under one lock, so answers queued by another thread cannot land
    // between these.
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}

int CMessageBoxRecorder::GetCount() const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    return static_cast<int>(m_records.size());
}

MessageBoxRecord CMessageBoxRecorder::GetAt(int nIndex) const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    if (nIndex < 0 || nIndex >= static_cast<int>(m_records.size()))
        return MessageBoxRecord();
    // Returned by value: a reference could dangle as soon as the lock is released and another box
    // makes the vector grow.
    return m_records[static_cast<size_t>(nIndex)];
}

std::vector<MessageBoxRecord> CMessageBoxRecorder::GetRecords() const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    return m_records;
}

MessageBoxRecord CMessageBoxRecorder::GetLast() const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    return m_records.empty() ? MessageBoxRecord() : m_records.back();
}

int CMessageBoxRecorder::GetPendingAnswers() const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    return static_cast<int>(m_answers.size());
}

void CMessageBoxRecorder::Clear() {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // Past boxes and unused answers go together, so a next test step starts its script afresh. The
    // recorder stays in the chain.
    m_records.clear();
    m_answers.clear();
}

BOOL CMessageBoxRecorder::RecordBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, int* pnAnswer) {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // Only the innermost recorder gets the box; outer ones neither see it nor lose an answer to
    // it.
    CMessageBoxRecorder* pRecorder = g_pActiveRecorder;
    if (pRecorder == nullptr)
        return FALSE;
    MessageBoxRecord record;
    record.hWnd = hWnd;
    record.strCaption = lpCaption;
    record.strText = lpText;
    record.nType = uType;
    if (!pRecorder->m_answers.empty()) {
        record.nAnswer = pRecorder->m_answers.front();
        pRecorder->m_answers.pop_front();
    } else {
        // Called with the lock held. The lock is not recursive, so nothing called from here may
        // use a recorder's public methods.
        record.nAnswer = GetMessageBoxDefaultAnswer(uType);
    }
    // Stored once the answer is known, so a reader on another thread never sees a record without
    // its answer.
    pRecorder->m_records.push_back(record);
    if (pnAnswer != nullptr)
        *pnAnswer = record.nAnswer;
    return TRUE;
}

BOOL CMessageBoxRecorder::RecordBeep(UINT uType) {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    if (g_pActiveRecorder == nullptr)
        return FALSE;
    g_pActiveRecorder->m_beeps.push_back(uType);
    return TRUE;
}

std::vector<UINT> CMessageBoxRecorder::GetBeeps() const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    return m_beeps;
}

CString FormatMessageBoxLogLine(LPCSTR lpCaption, LPCSTR lpText) {
    // Caption "Error" and text "a", CR LF, "b" give Error, a tab, then a\nb with the escape
    // spelled out.
    return EscapeLineEnds(lpCaption) + "\t" + EscapeLineEnds(lpText);
}

BOOL AfxIsUnattendedRun() {
    const char* pszFile = std::getenv("ORVANTA_MSGBOX_LOG");
    // A variable that is set but empty counts as unset, the same test as in MessageBox and
    // AppendMessageBoxLog.
    return pszFile != nullptr && *pszFile != '\0';
}

// The file is opened and closed for each box, so nothing is held between calls. FALSE covers both
// an unset variable and a failed write; MessageBox checks the variable itself to tell them apart.
BOOL AppendMessageBoxLog(LPCSTR lpCaption, LPCSTR lpText) {
    const char* pszFile = std::getenv("ORVANTA_MSGBOX_LOG");
    if (pszFile == nullptr || *pszFile == '\0')
        return FALSE;
    const std::string line = FormatMessageBoxLogLine(lpCaption, lpText).str() + "\n";
    const int fd = ::open(pszFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return FALSE;
    // O_APPEND makes the single write land whole at the end; the loop only covers a short write.
    size_t nDone = 0;
    BOOL bOk = TRUE;
    while (nDone < line.size()) {
        const ssize_t n = ::write(fd, line.data() + nDone, line.size() - nDone);
        if (n < 0) {
            // A signal that interrupts the write before any byte went out is no failure; the same
            // bytes are tried again.
            if (errno == EINTR)
                continue;
            bOk = FALSE;
            break;
        }
        nDone += static_cast<size_t>(n);
    }
    ::close(fd);
    return bOk;
}
