// Downloads to disk: path rules, progress, the safe write, and a download's end.
#include "WEB/Download.h"

#include "WEB/TransferDlg.h"
#include "WEB/WebObject.h"
#include "framework/Notify/TransferNotify.h"
#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteText.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/File.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Trace.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <memory>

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

int TransferPercent(LONGLONG nReceived, LONGLONG nExpected) {
    if (nExpected <= 0 || nReceived <= 0)
        return 0;
    if (nReceived >= nExpected)
        return 100;
    // In floating point: a count of bytes times 100 may not fit.
    return static_cast<int>(static_cast<double>(nReceived) * 100.0 / static_cast<double>(nExpected));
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

void CWebObject::StartDownloadFile() {
    DiscardDownloadFile();
    m_nDownloadWritten = 0;
    m_bDownloadWriteFailed = FALSE;
    // Beside the download folder the final move is a rename; the temporary folder is the fallback.
    CString strFolder =
        CRegistryKey(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr).ReadString(CString("DownloadPath"));
    char szTemp[MAX_PATH * 4] = {};
    if (strFolder.IsEmpty() || !GetTempFileName(strFolder, "dl", 0, szTemp)) {
        char szFolder[MAX_PATH * 4] = {};
        if (!GetTempPath(sizeof szFolder, szFolder) || !GetTempFileName(szFolder, "dl", 0, szTemp)) {
            TRACE("Download: no temporary file (error %u)\n", static_cast<unsigned>(GetLastError()));
            m_bDownloadWriteFailed = TRUE;
            return;
        }
    }
    m_strDownloadTemp = szTemp;
    auto pFile = std::make_unique<CFile>();
    if (!pFile->Open(szTemp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        DeleteFile(szTemp);
        m_strDownloadTemp.Empty();
        m_bDownloadWriteFailed = TRUE;
        return;
    }
    m_pDownloadFile = std::move(pFile);
    // What came with the header goes to the file too; the buffer keeps only the header.
    const LONGLONG nBody = std::max(GetBodyLength(), 0);
    if (nBody > 0 && !WriteDownloadData(GetBody(), static_cast<int>(nBody)))
        return;
    m_nUsed = m_nBodyOffset;
}

BOOL CWebObject::WriteDownloadData(const char* pData, int nLength) {
    if (m_bDownloadWriteFailed || !m_pDownloadFile)
        return FALSE;
    try {
        m_pDownloadFile->Write(pData, static_cast<UINT>(nLength));
        m_nDownloadWritten += nLength;
        return TRUE;
    } catch (CFileException& e) {
        TRACE("Download: writing %s failed (cause %d)\n", static_cast<const char*>(m_strDownloadTemp),
              e.m_cause);
    }
    m_bDownloadWriteFailed = TRUE;
    return FALSE;
}

BOOL CWebObject::FinishDownloadFile(const CString& strPath) {
    if (m_bDownloadWriteFailed || !m_pDownloadFile || strPath.IsEmpty())
        return FALSE;
    try {
        m_pDownloadFile->Close();
    } catch (CFileException& e) {
        TRACE("Download: closing %s failed (cause %d)\n", static_cast<const char*>(m_strDownloadTemp),
              e.m_cause);
        return FALSE;
    }
    m_pDownloadFile.reset();
    // A move to another file system copies beside the target and renames there, so the target is either
    // the whole file or what it was before.
    if (!MoveFileEx(m_strDownloadTemp, strPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        TRACE("Download: %s cannot become %s (error %u)\n", static_cast<const char*>(m_strDownloadTemp),
              static_cast<const char*>(strPath), static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    m_strDownloadTemp.Empty();
    return TRUE;
}

void CWebObject::DiscardDownloadFile() {
    if (m_pDownloadFile) {
        m_pDownloadFile->Abort();
        m_pDownloadFile.reset();
    }
    if (!m_strDownloadTemp.IsEmpty()) {
        DeleteFile(m_strDownloadTemp);
        m_strDownloadTemp.Empty();
    }
}

void CWebObject::ReportFailedDownload(const CString& strText) {
    // Nothing is listed and nothing is opened: the file asked for was not written.
    CWebObjectSite* pSite = GetSite();
    NotifyUser("TransferFailed", TRUE, !pSite || pSite->GetDownloadCount() < 2);
    AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

void CWebObject::EndDownload(BOOL bCancelled) {
    // The reply ended while the save prompt is still open: the dispatch ends the download once the
    // user has answered.
    if (!bCancelled && !m_pTransferDlg && m_bDownloadActive && m_strDownloadPath.IsEmpty())
        return;
    if (m_pTransferDlg)
        DeleteTransferDlg();
    m_bDownloadActive = FALSE;
    // No more data may reach the file, whatever the user is asked below.
    Close();
    m_bClosed = TRUE;
    if (!bCancelled) {
        CWeakRef<CWebObject> self(this);
        // A reply cut short is not the file, nor is one that could not be written: saving or announcing
        // either would report a failed transfer as finished.
        if (m_bDownloadWriteFailed) {
            DiscardDownloadFile();
            ReportFailedDownload(DOWNLOAD_WRITE_FAILED_TEXT);
        } else if (!IsReplyComplete()) {
            DiscardDownloadFile();
            ReportFailedDownload(DOWNLOAD_TRUNCATED_TEXT);
        } else if (!FinishDownloadFile(m_strDownloadPath)) {
            DiscardDownloadFile();
            ReportFailedDownload(DOWNLOAD_WRITE_FAILED_TEXT);
        } else {
            CWebObjectSite* pSite = GetSite();
            // Fewer than two listed downloads: this was the last one running.
            NotifyTransferComplete(m_strDownloadPath, TRUE, !pSite || pSite->GetDownloadCount() < 2);
        }
        if (!self)
            return;
    }
    DiscardDownloadFile();
    m_bDownloadFinished = TRUE;
    // No further data comes to remove it later: a cancelled download would otherwise stay listed.
    if (CWebObjectSite* pSite = GetSite())
        pSite->RemoveDownload(this);
}
