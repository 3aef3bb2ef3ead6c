// CWebObject: the retrieval of a "file" URL, read from the disk as a reply without a header, a megabyte at
// a time between the window's messages.
#include "WEB/WebObject.h"

#include "WEB/PageElement.h"
#include "WEB/Url.h"
#include "platform/classlib/File.h"
#include "platform/kernel/FileSystem.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WinUser.h"

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

namespace {

const int LOCAL_READ_STEP = 65536;
// What one step reads before the window takes its messages again.
const int LOCAL_STEP_BYTES = 1024 * 1024;

// The objects whose file reads on: thread timers carry no pointer. The user-interface thread alone uses it.
std::map<UINT_PTR, CWebObject*>& LocalSteps() {
    static std::map<UINT_PTR, CWebObject*> steps;
    return steps;
}

void LocalStepProc(HWND, UINT, UINT_PTR nID, DWORD) {
    const auto it = LocalSteps().find(nID);
    if (it == LocalSteps().end())
        return;
    CWebObject* pObject = it->second;
    // One step at a time: the next is set again when this one leaves more to read.
    KillTimer(nullptr, nID);
    LocalSteps().erase(it);
    pObject->m_nLocalStepTimer = 0;
    pObject->ContinueLocalFile();
}

} // namespace

void CWebObject::ReadLocalFile() {
    CString strPath = m_pUrl->GetPath() ? m_pUrl->GetPath() : "";
    CString strName = strPath.GetLength() > 0 ? strPath.Mid(1) : strPath;
    if (strPath.GetLength() > 2 && strPath[2] == '|')
        strName.SetAt(1, ':');
    const char* pszHost = m_pUrl->GetHost();
    if (pszHost && std::strlen(pszHost) == 1 && std::isalpha(static_cast<unsigned char>(*pszHost))) {
        // "file:C:\dir\page.htm" puts the drive in the host.
        strName = CString(pszHost) + ":" + strPath;
    } else if (!(strName.GetLength() > 1 && strName[1] == ':')) {
        // Without a drive the path is the host's own, absolute.
        strName = strPath;
    }

    // Only a plain file is read: a pipe's open or a device's read would hold the window for good.
    const DWORD dwAttributes = strName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(strName);
    const BOOL bPlainFile = dwAttributes != INVALID_FILE_ATTRIBUTES &&
                            (dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    auto pFile = std::make_unique<CFile>();
    const BOOL bOpened = bPlainFile && pFile->Open(strName, CFile::modeRead | CFile::typeBinary);
    if (!bOpened && !m_pParent) {
        CString strText;
        strText.Format("Unable to Open File \"%s\"", strName.GetString());
        AfxMessageBox(strText, MB_OK);
        if (CWebObjectSite* pSite = GetSite())
            pSite->CancelPending();
        return;
    }
    CWeakRef<CWebObject> self(this);
    if (!m_pParent || m_bEraseFlag)
        SetPlaced(FALSE);
    SetState(STATE_READING_FILE);
    m_bActivateOnElement = m_pParent != nullptr;
    // The file is read to its end below; a download must not take the end as already reached.
    m_bClosed = !bOpened;
    m_bHeaderComplete = TRUE;
    // A text file is shown as it is written, not read as markup.
    CString strExt = strName.GetLength() >= 4 ? strName.Right(4) : CString();
    const BOOL bText = strExt.CompareNoCase(".txt") == 0;
    m_strContentType = !bOpened ? "mime/meaningless/non-existant" : bText ? "text/plain" : "text/html";
    DispatchContentType();
    if (!self)
        return;
    if (!bOpened) {
        EndLocalFile(FALSE);
        return;
    }
    m_pLocalFile = std::move(pFile);
    ReadLocalStep();
}

void CWebObject::ReadLocalStep() {
    CWeakRef<CWebObject> self(this);
    std::vector<char> block(LOCAL_READ_STEP);
    BOOL bEnd = FALSE;
    try {
        // A page past "Maximum Page Size" ends the reply: the rest of the file is not read.
        for (int nLeft = LOCAL_STEP_BYTES; !m_bClosed && nLeft > 0;) {
            const UINT n = m_pLocalFile->Read(block.data(), static_cast<UINT>(block.size()));
            if (n == 0) {
                bEnd = TRUE;
                break;
            }
            nLeft -= static_cast<int>(n);
            OnData(block.data(), static_cast<int>(n));
            if (!self)
                return;
        }
    } catch (CException&) {
        m_bReceiveError = TRUE;
        bEnd = TRUE;
    }
    if (!bEnd && !m_bClosed && m_pLocalFile) {
        // The rest comes in later steps: the window takes its messages in between.
        const UINT_PTR nID = SetTimer(nullptr, m_nLocalStepTimer, 1, LocalStepProc);
        if (nID != 0) {
            m_nLocalStepTimer = nID;
            LocalSteps()[nID] = this;
            return;
        }
        m_bReceiveError = TRUE;
    }
    StopLocalFile();
    EndLocalFile(TRUE);
}

void CWebObject::StopLocalFile() {
    if (m_nLocalStepTimer != 0) {
        KillTimer(nullptr, m_nLocalStepTimer);
        LocalSteps().erase(m_nLocalStepTimer);
        m_nLocalStepTimer = 0;
    }
    if (m_pLocalFile) {
        m_pLocalFile->Abort();
        m_pLocalFile.reset();
    }
}

void CWebObject::EndLocalFile(BOOL bOpened) {
    CWeakRef<CWebObject> self(this);
    m_bClosed = TRUE;
    if (m_bDownloadActive) {
        // A saved local file ends like a reply: the end of data writes it and closes its dialog.
        OnData(nullptr, 0);
        return;
    }
    if (m_pElement && !m_bEndSignalled)
        m_pElement->OnDataComplete();
    if (!self)
        return;
    if (bOpened && !m_pParent && !m_bEraseFlag)
        SetPlaced(TRUE);
    if (m_nStartCount > 1)
        if (CWebObjectSite* pSite = GetSite())
            pSite->ActivatePendingPage();
    SetState(STATE_DISCONNECTED);
}

void CWebObject::ContinueLocalFile() {
    if (m_pLocalFile)
        ReadLocalStep();
}
