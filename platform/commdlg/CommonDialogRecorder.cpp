// The common-dialog recorder: a stack of scripts that answer file dialogs and the folder browser.
#include "platform/commdlg/CommonDialogRecorder.h"

#include "platform/kernel/Path.h"
#include "platform/user/MessageBox.h"

namespace {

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
    for (CCommonDialogRecorder* p = s_pActive; p; p = p->m_pOuter)
        if (p->m_pOuter == this) {
            p->m_pOuter = m_pOuter;
            break;
        }
}

void CCommonDialogRecorder::QueueOK(LPCSTR lpszPath) {
    CString strPath = lpszPath ? lpszPath : "";
    if (strPath.GetLength() > 0 && strPath[0] == '/')
        strPath = AfxWindowsPath(std::string(strPath.GetString())).c_str();
    m_answers.push_back(CAnswer{IDOK, strPath});
}

void CCommonDialogRecorder::QueueCancel() {
    m_answers.push_back(CAnswer{IDCANCEL, CString()});
}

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

BOOL CCommonDialogRecorder::NextAnswer(int& nAnswer, CString& strPath) {
    if (!s_pActive)
        return FALSE;
    if (s_pActive->m_answers.empty()) {
        // Nothing scripted: the dialog is cancelled rather than waited on.
        nAnswer = IDCANCEL;
        strPath.Empty();
        return TRUE;
    }
    nAnswer = s_pActive->m_answers.front().nAnswer;
    strPath = s_pActive->m_answers.front().strPath;
    s_pActive->m_answers.pop_front();
    return TRUE;
}

void CCommonDialogRecorder::Record(const CommonDialogRecord& record) {
    if (s_pActive)
        s_pActive->m_records.push_back(record);
}
