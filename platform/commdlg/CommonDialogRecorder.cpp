// The common-dialog recorder: a stack of scripts that answer file dialogs and the folder browser.
#include "platform/commdlg/CommonDialogRecorder.h"

#include "platform/kernel/Path.h"
#include "platform/user/MessageBox.h"

#include <algorithm>

namespace {

// Keeps a chain of recorders, linked from the newest outward through m_pOuter, with this pointer
// at its head. A test queues answers on its instance; a dialog then calls the static NextAnswer to
// take one and Record to store what it was asked and what it replied, both acting on the head
// alone. Answers leave the queue in the order they were added, whatever kind of dialog asks, so a
// script must match the order in which dialogs open.
CCommonDialogRecorder* s_pActive = nullptr;

} // namespace

CCommonDialogRecorder::CCommonDialogRecorder() : m_pOuter(s_pActive) {
    s_pActive = this;
}

CCommonDialogRecorder::~CCommonDialogRecorder() {
    // Instances nest; one destroyed out of order leaves the chain intact.
    if (s_pActive == this) {
        s_pActive = m_pOuter;
        return;
    }
    // With A, B and C created in that order and B destroyed first, the walk starts at C, finds
    // that its outer is B and links C to A.
    for (CCommonDialogRecorder* p = s_pActive; p; p = p->m_pOuter)
        if (p->m_pOuter == this) {
            p->m_pOuter = m_pOuter;
            break;
        }
}

// Only a leading '/' marks a host path to convert; other text is stored as given. A null path
// queues IDOK with an empty path.
void CCommonDialogRecorder::QueueOK(LPCSTR lpszPath) {
    CString strPath = lpszPath ? lpszPath : "";
    if (strPath.GetLength() > 0 && strPath[0] == '/')
        strPath = AfxWindowsPath(std::string(strPath.GetString())).c_str();
    CommonDialogAnswer answer;
    answer.nAnswer = IDOK;
    answer.strPath = strPath;
    m_answers.push_back(answer);
}

void CCommonDialogRecorder::QueueCancel() {
    m_answers.push_back(CommonDialogAnswer());
}

void CCommonDialogRecorder::QueueFind(LPCSTR lpszText, DWORD dwFlags) {
    CommonDialogAnswer answer;
    answer.nAnswer = IDOK;
    answer.strText = lpszText ? lpszText : "";
    answer.dwFlags = dwFlags;
    m_answers.push_back(answer);
}

void CCommonDialogRecorder::QueueColour(COLORREF crColour, const COLORREF* pCustom) {
    CommonDialogAnswer answer;
    answer.nAnswer = IDOK;
    answer.crColour = crColour;
    if (pCustom) {
        answer.bCustom = TRUE;
        std::copy(pCustom, pCustom + 16, answer.crCustom);
    }
    m_answers.push_back(answer);
}

// The empty record has nAnswer 0, which is neither IDOK nor IDCANCEL, so a test can tell it from
// an answered dialog.
CommonDialogRecord CCommonDialogRecorder::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return CommonDialogRecord();
    return m_records[static_cast<size_t>(nIndex)];
}

CommonDialogRecord CCommonDialogRecorder::GetLast() const {
    return m_records.empty() ? CommonDialogRecord() : m_records.back();
}

BOOL CCommonDialogRecorder::IsActive() {
    return s_pActive != nullptr;
}

// On FALSE both outputs keep the values the caller gave them.
BOOL CCommonDialogRecorder::NextAnswer(int& nAnswer, CString& strPath) {
    CommonDialogAnswer answer;
    if (!NextAnswer(answer))
        return FALSE;
    nAnswer = answer.nAnswer;
    strPath = answer.strPath;
    return TRUE;
}

BOOL CCommonDialogRecorder::NextAnswer(CommonDialogAnswer& answer) {
    if (!s_pActive)
        return FALSE;
    // Nothing scripted: the dialog is cancelled rather than waited on.
    answer = CommonDialogAnswer();
    if (!s_pActive->m_answers.empty()) {
        answer = s_pActive->m_answers.front();
        s_pActive->m_answers.pop_front();
    }
    return TRUE;
}

void CCommonDialogRecorder::Record(const CommonDialogRecord& record) {
    if (s_pActive)
        s_pActive->m_records.push_back(record);
}
