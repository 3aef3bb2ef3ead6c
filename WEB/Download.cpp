// Downloads to disk: path rules, progress, the safe write, and a download's end.
#include "WEB/Download.h"

#include "WEB/TransferDlg.h"
#include "WEB/WebObject.h"
#include "framework/Notify/TransferNotify.h"
#include "framework/OleBase/SuiteText.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/File.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Trace.h"
#include "platform/user/MessageBox.h"

#include <algorithm>

BOOL IsPlainFileName(const CString& strName) {
    const std::string& s = strName.str();
    if (s.empty() || s.find_first_of("\\/:") != std::string::npos)
        return FALSE;
    return s.find_first_not_of('.') != std::string::npos;
}

CString ProposeDownloadName(const CString& strUrlText) {
    const std::string& s = strUrlText.str();
    const size_t nSlash = s.rfind('/');
    CString strName(nSlash == std::string::npos ? s : s.substr(nSlash + 1));
    CleanFileName(strName);
    if (!IsPlainFileName(strName))
        strName.Empty();
    return strName;
}

CString GetFolderOfPath(const CString& strPath) {
    const size_t nSep = strPath.str().find_last_of("\\/");
    if (nSep == std::string::npos)
        return CString();
    return CString(strPath.str().substr(0, nSep));
}

int TransferPercent(int nReceived, int nExpected) {
    if (nExpected <= 0 || nReceived <= 0)
        return 0;
    const long long nPercent = static_cast<long long>(nReceived) * 100 / nExpected;
    return static_cast<int>(std::min<long long>(nPercent, 100));
}

BOOL WriteDownloadFile(const CString& strPath, const char* pData, int nLength) {
    if (strPath.IsEmpty() || nLength < 0 || (nLength > 0 && !pData))
        return FALSE;
    CString strFolder = GetFolderOfPath(strPath);
    if (strFolder.IsEmpty())
        strFolder = ".";
    // The temporary name is made exclusively in the target's own folder, so the rename stays there.
    char szTemp[MAX_PATH] = {};
    if (!GetTempFileName(strFolder, "dl", 0, szTemp)) {
        TRACE("Download: no temporary file in %s (error %u)\n", static_cast<const char*>(strFolder),
              static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    BOOL bWritten = FALSE;
    try {
        CFile file;
        if (file.Open(szTemp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
            if (nLength > 0)
                file.Write(pData, static_cast<UINT>(nLength));
            file.Close();
            bWritten = TRUE;
        }
    } catch (CFileException& e) {
        TRACE("Download: writing %s failed (cause %d)\n", szTemp, e.m_cause);
    }
    if (bWritten && MoveFileEx(szTemp, strPath, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFile(szTemp);
    return FALSE;
}

void CWebObject::WriteBodyToFile(const CString& strPath) {
    if (!WriteDownloadFile(strPath, GetBody(), std::max(GetBodyLength(), 0)))
        AfxMessageBox(DOWNLOAD_WRITE_FAILED_TEXT, MB_OK);
}

void CWebObject::EndDownload(BOOL bCancelled) {
    // The reply ended while the save prompt is still open: the dispatch ends the download once the
    // user has answered.
    if (!bCancelled && !m_pTransferDlg && m_bDownloadActive && m_strDownloadPath.IsEmpty())
        return;
    if (m_pTransferDlg)
        DeleteTransferDlg();
    m_bDownloadActive = FALSE;
    if (!bCancelled) {
        // A reply cut short is not the file; saving it would report a failed transfer as finished, so
        // only a complete reply is written and announced (sound, history, launch).
        if (IsReplyComplete()) {
            WriteBodyToFile(m_strDownloadPath);
            CWebObjectSite* pSite = GetSite();
            // Fewer than two listed downloads: this was the last one running.
            NotifyTransferComplete(m_strDownloadPath, TRUE, !pSite || pSite->GetDownloadCount() < 2);
        } else {
            AfxMessageBox(DOWNLOAD_TRUNCATED_TEXT, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    Close();
    m_bClosed = TRUE;
    m_bDownloadFinished = TRUE;
    // No further data comes to remove it later: a cancelled download would otherwise stay listed.
    if (CWebObjectSite* pSite = GetSite())
        pSite->RemoveDownload(this);
}
