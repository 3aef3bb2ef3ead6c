// CWebObject: the retrieval of a "file" URL, read whole from the disk as a reply without a header.
#include "WEB/WebObject.h"

#include "WEB/PageElement.h"
#include "WEB/Url.h"
#include "platform/classlib/File.h"
#include "platform/user/MessageBox.h"

#include <cctype>
#include <cstring>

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

    CFile file;
    const BOOL bOpened = !strName.IsEmpty() && file.Open(strName, CFile::modeRead | CFile::typeBinary);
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
    m_strContentType = bOpened ? "text/html" : "mime/meaningless/non-existant";
    DispatchContentType();
    if (!self)
        return;
    if (bOpened) {
        char block[1024];
        try {
            for (;;) {
                UINT n = file.Read(block, sizeof(block));
                if (n == 0)
                    break;
                OnData(block, static_cast<int>(n));
                if (!self)
                    return;
            }
        } catch (CException&) {
            m_bReceiveError = TRUE;
        }
        file.Close();
    }
    m_bClosed = TRUE;
    if (m_bDownloadActive) {
        // A saved local file ends like a reply: the end of data writes it and closes its dialog.
        OnData(nullptr, 0);
        return;
    }
    if (m_pElement)
        m_pElement->OnDataComplete();
    if (bOpened && !m_pParent && !m_bEraseFlag)
        SetPlaced(TRUE);
    if (m_nStartCount > 1)
        if (CWebObjectSite* pSite = GetSite())
            pSite->ActivatePendingPage();
    SetState(STATE_DISCONNECTED);
}
