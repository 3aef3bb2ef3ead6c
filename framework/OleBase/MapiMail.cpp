// CMapiMail over the mail library's Simple MAPI entry points, and IsMailAvailable.
#include "framework/OleBase/MapiMail.h"

#include "platform/classlib/StdIds.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/registry/WinIni.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Wnd.h"

#include <cstring>

namespace {

std::unique_ptr<char[]> CopyText(const CString& str) {
    // The extra byte holds the terminating null, which the copy below takes along. An empty text
    // therefore gives a one-byte buffer and not a null pointer.
    auto pCopy = std::make_unique<char[]>(static_cast<size_t>(str.GetLength()) + 1);
    std::memcpy(pCopy.get(), str.GetString(), static_cast<size_t>(str.GetLength()) + 1);
    return pCopy;
}

// The results a mail call counts as done: done, cancelled by the user, or no logon to be had.
bool IsAccepted(ULONG nResult) {
    return nResult == SUCCESS_SUCCESS || nResult == MAPI_USER_ABORT || nResult == MAPI_E_LOGIN_FAILURE;
}

void ShowStdPrompt(UINT nIDP) {
    AfxMessageBox(AfxLoadStdString(nIDP), MB_OK | MB_ICONEXCLAMATION, nIDP);
}

// The texts of a call, each as a writable copy: the entry points take LPSTR.
class CCallText {
public:
    explicit CCallText(const CString& str) : m_pText(CopyText(str)) {}
    // The pointer is good as long as the object lives, so a CCallText is kept in a local variable
    // that outlasts the mail call.
    LPSTR Get() const { return m_pText.get(); }

private:
    std::unique_ptr<char[]> m_pText;
};

} // namespace

BOOL IsMailAvailable() {
    static int s_nAvailable = -1;
    // -1 stands for "not judged yet"; afterwards the value is 0 or 1. SearchPath gets no buffer
    // and then returns the length it would need, so a non-zero result means that the library was
    // found.
    if (s_nAvailable < 0)
        s_nAvailable = GetProfileInt("MAIL", "MAPI", 0) != 0 &&
                       SearchPath(nullptr, "MAPI32.DLL", nullptr, 0, nullptr, nullptr) != 0;
    return s_nAvailable;
}

// --- CMapiRecipientList ---------------------------------------------------------------------------------

void CMapiRecipientList::Add(const CString& strName, const CString& strAddress, int nRecipClass) {
    CTexts texts{CopyText(strName), CopyText(strAddress)};
    MapiRecipDesc record{};
    record.ulRecipClass = static_cast<ULONG>(nRecipClass);
    record.lpszName = texts.pName.get();
    record.lpszAddress = texts.pAddress.get();
    m_records.push_back(record);
    // Moving the texts hands over the buffers without changing their addresses, so the pointers
    // already stored in the record stay right, also when either vector grows later. The two pushes
    // keep equal indexes together.
    m_texts.push_back(std::move(texts));
}

void CMapiRecipientList::FreeStrings(int n) {
    if (n < 0 || n >= GetSize())
        return;
    // The slot is kept so that later indexes do not shift. The record's pointers are cleared with
    // it, since they would otherwise point at freed memory; GetRecipient and PickRecipients read
    // such null texts as empty.
    m_texts[static_cast<size_t>(n)] = CTexts{};
    m_records[static_cast<size_t>(n)].lpszName = nullptr;
    m_records[static_cast<size_t>(n)].lpszAddress = nullptr;
}

void CMapiRecipientList::RemoveAt(int n) {
    if (n < 0 || n >= GetSize())
        return;
    // Both vectors lose the same index; if one were skipped, later records would no longer line up
    // with the slots that own their texts.
    m_records.erase(m_records.begin() + n);
    m_texts.erase(m_texts.begin() + n);
}

void CMapiRecipientList::RemoveAll() {
    m_records.clear();
    m_texts.clear();
}

// --- CMapiMail ------------------------------------------------------------------------------------------

CMapiMail::CMapiMail(CWnd* pParent) {
    if (pParent && pParent->GetSafeHwnd())
        m_ulParent = reinterpret_cast<ULONG_PTR>(pParent->GetSafeHwnd());
    // The library handle is kept in the application's state, so a later CMapiMail reuses it, and
    // the destructor does not free it.
    CAppState& state = AfxAppState();
    if (!state.m_hInstMail)
        state.m_hInstMail = LoadLibrary("MAPI32.DLL");
    if (!state.m_hInstMail) {
        ShowStdPrompt(AFX_IDP_FAILED_MAPI_LOAD);
        return;
    }
    m_pfnLogon = reinterpret_cast<LPMAPILOGON>(GetProcAddress(state.m_hInstMail, "MAPILogon"));
    m_pfnLogoff = reinterpret_cast<LPMAPILOGOFF>(GetProcAddress(state.m_hInstMail, "MAPILogoff"));
    m_pfnFreeBuffer = reinterpret_cast<LPMAPIFREEBUFFER>(GetProcAddress(state.m_hInstMail, "MAPIFreeBuffer"));
    m_pfnSendMail = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(state.m_hInstMail, "MAPISendMail"));
    m_pfnAddress = reinterpret_cast<LPMAPIADDRESS>(GetProcAddress(state.m_hInstMail, "MAPIAddress"));
    // These three entry points are required. MAPIAddress and MAPIFreeBuffer may be absent, and
    // PickRecipients tests for them before use.
    if (!m_pfnSendMail || !m_pfnLogon || !m_pfnLogoff) {
        ShowStdPrompt(AFX_IDP_INVALID_MAPI_DLL);
        return;
    }
    const ULONG nResult =
        m_pfnLogon(m_ulParent, nullptr, nullptr, MAPI_LOGON_UI | MAPI_DIALOG, 0, &m_hSession);
    // The flag starts as TRUE, so the two early returns above leave it set. PickRecipients, Send
    // and the destructor test it first and so keep away from entry points that may be null.
    if (IsAccepted(nResult))
        m_bLogonFailed = FALSE;
    else
        AfxMessageBox("Mail logon lailed", MB_OK);
}

CMapiMail::~CMapiMail() {
    m_files.clear();
    m_attachmentTexts.clear();
    m_recipients.RemoveAll();
    // An accepted logon implies that m_pfnLogoff was found, so it needs no test of its own.
    if (!m_bLogonFailed)
        m_pfnLogoff(m_hSession, m_ulParent, MAPI_LOGOFF_UI, 0);
}

void CMapiMail::AddAttachment(const CString& strDisplayName, const CString& strPath) {
    // CAttachment holds the path before the name, the reverse of this method's parameters.
    CAttachment texts{CopyText(strPath), CopyText(strDisplayName)};
    MapiFileDesc file{};
    // In Simple MAPI a position of -1 means that the attachment has no given place within the
    // message text.
    file.nPosition = static_cast<ULONG>(-1);
    file.lpszPathName = texts.pPath.get();
    file.lpszFileName = texts.pName.get();
    m_files.push_back(file);
    m_attachmentTexts.push_back(std::move(texts));
}

void CMapiMail::AddRecipient(const CString& strName, const CString& strAddress, int nRecipClass) {
    m_recipients.Add(strName, strAddress, nRecipClass);
}

BOOL CMapiMail::GetRecipient(int n, CString& strName, CString& strAddress, int& nRecipClass) const {
    if (n < 0 || n >= m_recipients.GetSize())
        return FALSE;
    const MapiRecipDesc& record = m_recipients[n];
    strName = record.lpszName ? record.lpszName : "";
    strAddress = record.lpszAddress ? record.lpszAddress : "";
    nRecipClass = static_cast<int>(record.ulRecipClass);
    return TRUE;
}

BOOL CMapiMail::PickRecipients(int nRecipClass, const CString& strCaption) {
    if (m_bLogonFailed)
        return FALSE;
    if (!m_pfnAddress) {
        AfxMessageBox("Mail address lookup failed", MB_OK);
        return FALSE;
    }
    // The dialog starts from the recipients it is about; with one field they stand in its "To" class.
    CMapiRecipientList current;
    // The dialog gets a temporary list, so m_recipients is untouched until the user accepts. For
    // class 2 just the Cc records are copied, and they enter the dialog as class 1.
    for (int i = 0; i < m_recipients.GetSize(); ++i) {
        const MapiRecipDesc& record = m_recipients[i];
        if (nRecipClass != -1 && static_cast<int>(record.ulRecipClass) != nRecipClass)
            continue;
        current.Add(record.lpszName ? record.lpszName : "", record.lpszAddress ? record.lpszAddress : "",
                    nRecipClass == -1 ? static_cast<int>(record.ulRecipClass) : MAPI_TO);
    }
    CCallText caption(strCaption);
    CCallText label(nRecipClass == MAPI_CC ? "&Cc" : nRecipClass == MAPI_BCC ? "&Bcc" : "&To");
    const bool bAllFields = nRecipClass == -1;
    ULONG nNew = 0;
    // Set before the call: the mail system may leave it alone when it fails or is cancelled, and only
    // what it handed out is given back.
    lpMapiRecipDesc pNew = nullptr;
    const ULONG nResult = m_pfnAddress(
        m_hSession, m_ulParent, strCaption.IsEmpty() ? nullptr : caption.Get(),
        bAllFields ? static_cast<ULONG>(-1) : 1, bAllFields ? nullptr : label.Get(),
        static_cast<ULONG>(current.GetSize()), current.GetData(), MAPI_LOGON_UI, 0, &nNew, &pNew);
    // Each way out after the call has to run this once, and nothing may read pNew afterwards.
    auto giveBack = [&] {
        if (pNew && m_pfnFreeBuffer)
            m_pfnFreeBuffer(pNew);
    };
    if (!IsAccepted(nResult)) {
        giveBack();
        AfxMessageBox("Mail address lookup failed", MB_OK);
        return FALSE;
    }
    // A cancel and a missing logon also count as accepted and come this far, but success alone may
    // replace the list.
    if (nResult == SUCCESS_SUCCESS) {
        // Runs from the end, because RemoveAt moves the later records down; those have already
        // been looked at.
        for (int i = m_recipients.GetSize() - 1; i >= 0; --i)
            if (nRecipClass == -1 || static_cast<int>(m_recipients[i].ulRecipClass) == nRecipClass)
                m_recipients.RemoveAt(i);
        // Add copies the texts, so the list does not depend on the mail system's buffer that is
        // given back below. For class 2 the dialog's records come back under its own class and are
        // stored as 2 again.
        for (ULONG i = 0; pNew && i < nNew; ++i)
            m_recipients.Add(pNew[i].lpszName ? pNew[i].lpszName : "",
                             pNew[i].lpszAddress ? pNew[i].lpszAddress : "",
                             nRecipClass == -1 ? static_cast<int>(pNew[i].ulRecipClass) : nRecipClass);
    }
    giveBack();
    return TRUE;
}

BOOL CMapiMail::Send(const CString& strSubject, const CString& strText, BOOL bShowDialog) {
    if (m_bLogonFailed)
        return FALSE;
    CCallText subject(strSubject);
    CCallText text(strText);
    // The message borrows its pointers: subject and text are locals of this call, and the arrays
    // belong to the object. None of them may change before the send returns.
    MapiMessage message{};
    message.lpszSubject = subject.Get();
    message.lpszNoteText = text.Get();
    message.nRecipCount = static_cast<ULONG>(m_recipients.GetSize());
    message.lpRecips = m_recipients.GetData();
    message.nFileCount = static_cast<ULONG>(m_files.size());
    message.lpFiles = m_files.empty() ? nullptr : m_files.data();
    // The logon flag is passed in both cases, so the mail system may still ask for a logon when
    // bShowDialog is FALSE.
    const ULONG nResult =
        m_pfnSendMail(m_hSession, m_ulParent, &message, MAPI_LOGON_UI | (bShowDialog ? MAPI_DIALOG : 0), 0);
    if (IsAccepted(nResult))
        return TRUE;
    TRACE("MAPISendMail failed with %lu\n", static_cast<unsigned long>(nResult));
    ShowStdPrompt(AFX_IDP_FAILED_MAPI_SEND);
    return FALSE;
}
