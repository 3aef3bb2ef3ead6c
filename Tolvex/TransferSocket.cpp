// CTransferSocket: file choice, the attribute phase of a Gopher+ item, the data phase into a temporary
// file that replaces the target only when the whole reply has come, and the end notifications.
#include "Tolvex/TransferSocket.h"

#include "Tolvex/GopherUrl.h"
#include "Tolvex/res/TolvexResources.h"
#include "framework/Notify/TransferNotify.h"
#include "framework/OleBase/FilePrompts.h"
#include "framework/OleBase/PathUtils.h"
#include "framework/OleBase/SuiteText.h"
#include "platform/classlib/WeakRef.h"
#include "platform/dialog/WinDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/LowIo.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"
#include "platform/winsock/WinSock.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// Characters that the display string loses before it names a file.
const char kRemovedFromName[] = ":?*[]{}!@#$%^&() /\\\"";

CString RemoveChars(const CString& strText, const char* pszChars) {
    std::string strOut;
    for (char ch : strText.str())
        if (!std::strchr(pszChars, ch))
            strOut += ch;
    return CString(std::move(strOut));
}

// A name that stays inside its folder: no separators, not "." or ".." (dots alone name folders).
CString SafeName(const CString& strText) {
    CString strName = RemoveChars(strText, kRemovedFromName);
    CleanFileName(strName);
    if (strName.str().find_first_not_of('.') == std::string::npos)
        strName.Empty();
    return strName;
}

BOOL MainWindowVisible() {
    CWnd* pMain = AfxGetMainWnd();
    return pMain && pMain->m_hWnd && pMain->IsWindowVisible();
}

HWND MainWindowHandle() {
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->m_hWnd : nullptr;
}

BOOL FileExists(const CString& strPath) {
    const DWORD dwAttr = GetFileAttributes(strPath);
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The targets of the transfers still running: one that another transfer is writing counts as existing.
std::multiset<std::string>& ClaimedTargets() {
    static std::multiset<std::string> s_targets;
    return s_targets;
}

BOOL TargetTaken(const CString& strPath) {
    return FileExists(strPath) || ClaimedTargets().count(strPath.str()) != 0;
}

// The replacement question of a file that exists or that another transfer is writing.
int AskToReplace(const CString& strPath) {
    return ::MessageBox(nullptr, strPath + "\nThis file already exists.\n\nReplace existing file?",
                        "Save to Disk", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

// The user's choice of a file. The dialog knows of files on disk only: one that another transfer is still
// writing is asked about here, and No asks for another file. FALSE when the user cancelled.
BOOL AskForPath(const CString& strName, const CString& strExtensions, const CString& strDescriptions,
                BOOL bConfirmOverwrite, CString& strPath) {
    for (;;) {
        strPath = strName;
        if (!PromptForSavePath(TRUE, strPath, "Save To Disk", strExtensions, strDescriptions, nullptr))
            return FALSE;
        if (!bConfirmOverwrite || FileExists(strPath) || ClaimedTargets().count(strPath.str()) == 0)
            return TRUE;
        const int nAnswer = AskToReplace(strPath);
        if (nAnswer == IDYES)
            return TRUE;
        if (nAnswer != IDNO)
            return FALSE;
    }
}

// The folder part of a Windows path, without its last "\".
CString FolderOf(const CString& strPath) {
    const int nSlash = strPath.ReverseFind('\\');
    return nSlash < 0 ? CString() : strPath.Left(nSlash);
}

} // namespace

CString MakeTransferName(const CTransferRequest& request, CString& strExtensions, CString& strDescriptions) {
    strExtensions.Empty();
    strDescriptions.Empty();
    CString strName = RemoveChars(request.strName, kRemovedFromName);
    const char chType = strName.IsEmpty() ? 0 : strName[0];
    if (!strName.IsEmpty())
        strName = strName.Mid(1);
    if (chType == '0' || request.bAsText) {
        strExtensions = "txt|doc";
        strDescriptions = "Text File|Document File";
    }
    if (chType == 'h') {
        strExtensions = "html";
        strDescriptions = "HTML File";
    } else if (chType == '6') {
        strExtensions = "uue";
        strDescriptions = "UUEncoded File";
    } else if (chType == 'g') {
        strExtensions = "gif";
        strDescriptions = "GIF File";
    }
    strName = SafeName(strName);
    // A server's selector or host names the file only when the display string gives no name; they are
    // cleaned the same way, so "../" in a selector never leads out of the folder.
    if (strName.IsEmpty())
        strName = SafeName(request.strSelector);
    if (strName.IsEmpty())
        strName = SafeName(request.strHost);
    if (request.bAsText) {
        strExtensions = "txt|doc";
        strDescriptions = "Text File|Document File";
    }
    return strName;
}

CString MakeDownloadPath(const CString& strFolder, const CString& strName, const CString& strExtensions) {
    const CString strClean = SafeName(strName);
    if (strClean.IsEmpty() || strClean != strName)
        return CString();
    CString strFile = strName;
    const int nBar = strExtensions.Find('|');
    const CString strExt = nBar < 0 ? strExtensions : strExtensions.Left(nBar);
    // Without an extension the name would end in "." on the system this format comes from, which drops it.
    if (!strExt.IsEmpty())
        strFile += "." + strExt;
    return JoinPath(strFolder, strFile);
}

CTransferSocket::CTransferSocket() = default;

CTransferSocket::~CTransferSocket() {
    m_bClosing = TRUE;
    CloseDialog();
    OnClose(-1);
    DiscardFile();
}

void CTransferSocket::SetStatusText(const CString& strText) {
    if (m_bClosing || m_bAttributePhase || !m_dlg.m_hWnd || m_dlg.m_bCancelled)
        return;
    ::SetDlgItemText(m_dlg.m_hWnd, IDC_STATUS, strText);
}

void CTransferSocket::CloseDialog() {
    if (!m_dlg.m_bCancelled && m_dlg.m_hWnd) {
        m_dlg.StopAnimation();
        m_dlg.m_pOwner = nullptr; // the transfer ends itself; the dialog only goes
        m_dlg.OnCancel();
    }
}

void CTransferSocket::SaveTransferToDisk(const CTransferRequest& request) {
    m_request = request;
    m_nByteCount = 0;
    if (!MainWindowVisible()) {
        m_bFinished = TRUE;
        return;
    }
    if (m_bFirstCall) {
        if (ToCaller()) {
            m_strPath = m_request.strName;
        } else if (!ChooseFile()) {
            m_bFinished = TRUE;
            return;
        }
        m_bFirstCall = FALSE;
        // A caller's own file is no target that another transfer could choose.
        if (!ToCaller())
            ClaimTarget();
        m_dlg.CreateFor(this, m_strPath);
        if (!ToCaller() && !OpenTempFile()) {
            CloseDialog();
            m_bFailed = TRUE;
            m_bFinished = TRUE;
            ::MessageBox(nullptr, m_strPath + "\nThe file could not be created.", "Save to Disk",
                         MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (m_request.bMinimize && m_dlg.m_hWnd)
            m_dlg.ShowWindow(SW_SHOWMINIMIZED);
        m_bFinished = FALSE;
    }
    if (m_request.strPlus == "+") {
        m_bAttributePhase = TRUE;
    } else {
        m_bFinished = FALSE;
        m_bOpen = TRUE;
        m_bAttributePhase = FALSE;
    }
    Connect();
}

BOOL CTransferSocket::ChooseFile() {
    CString strExtensions, strDescriptions;
    CString strName = MakeTransferName(m_request, strExtensions, strDescriptions);
    CWeakRef<CTransferSocket> self(this);
    CWinApp* pApp = AfxGetApp();
    const int nConfirm = pApp ? static_cast<int>(pApp->GetProfileInt("Settings", "ConfirmFileSave", 1)) : 1;
    if (nConfirm == 1) {
        CString strPath;
        const BOOL bChosen =
            AskForPath(strName, strExtensions, strDescriptions, m_request.bConfirmOverwrite, strPath);
        if (!self)
            return FALSE;
        if (!bChosen)
            return FALSE;
        m_strPath = strPath;
        return TRUE;
    }
    CString strPath = MakeDownloadPath(m_request.strDownloadFolder, strName, strExtensions);
    if (strPath.IsEmpty()) {
        // Nothing of the name is left to save under without asking.
        if (!AskForPath(strName, strExtensions, strDescriptions, m_request.bConfirmOverwrite, strPath) ||
            !self)
            return FALSE;
        m_strPath = strPath;
        return TRUE;
    }
    if (m_request.bConfirmOverwrite && TargetTaken(strPath)) {
        const int nAnswer = AskToReplace(strPath);
        if (!self)
            return FALSE;
        if (nAnswer == IDCANCEL)
            return FALSE;
        if (nAnswer == IDNO) {
            CString strAsked;
            const BOOL bChosen =
                AskForPath(strName, strExtensions, strDescriptions, m_request.bConfirmOverwrite, strAsked);
            if (!self)
                return FALSE;
            if (!bChosen)
                return FALSE;
            strPath = strAsked;
        }
    }
    m_strPath = strPath;
    return TRUE;
}

BOOL CTransferSocket::OpenTempFile() {
    char szTemp[MAX_PATH] = {};
    CString strFolder = FolderOf(m_strPath);
    if (strFolder.IsEmpty())
        strFolder = ".";
    if (GetTempFileName(strFolder, "gop", 0, szTemp) == 0)
        return FALSE;
    m_strTempPath = szTemp;
    if (!m_file.Open(m_strTempPath, CFile::modeWrite | CFile::modeCreate | CFile::typeBinary)) {
        DeleteFile(m_strTempPath);
        m_strTempPath.Empty();
        return FALSE;
    }
    m_bFileOpen = TRUE;
    return TRUE;
}

BOOL CTransferSocket::CommitFile() {
    if (m_bFileOpen) {
        m_bFileOpen = FALSE;
        try {
            m_file.Close();
        } catch (CException& e) {
            (void)e;
            DiscardFile();
            return FALSE;
        }
    }
    if (m_strTempPath.IsEmpty())
        return FALSE;
    if (!MoveFileEx(m_strTempPath, m_strPath, MOVEFILE_REPLACE_EXISTING)) {
        DiscardFile();
        return FALSE;
    }
    m_strTempPath.Empty();
    ReleaseTarget();
    return TRUE;
}

void CTransferSocket::ClaimTarget() {
    if (m_bClaimed || m_strPath.IsEmpty())
        return;
    ClaimedTargets().insert(m_strPath.str());
    m_bClaimed = TRUE;
}

void CTransferSocket::ReleaseTarget() {
    if (!m_bClaimed)
        return;
    auto& targets = ClaimedTargets();
    const auto it = targets.find(m_strPath.str());
    if (it != targets.end())
        targets.erase(it);
    m_bClaimed = FALSE;
}

void CTransferSocket::DiscardFile() {
    ReleaseTarget();
    if (m_bFileOpen) {
        m_bFileOpen = FALSE;
        m_file.Abort();
    }
    if (!m_strTempPath.IsEmpty()) {
        DeleteFile(m_strTempPath);
        m_strTempPath.Empty();
    }
}

BOOL CTransferSocket::WriteData(const char* pData, int nCount) {
    if (m_request.bToFile) {
        // A caller without a file takes nothing, as a handle that could not be opened does.
        if (!m_request.pFile)
            return TRUE;
        try {
            m_request.pFile->Write(pData, static_cast<UINT>(nCount));
        } catch (CException& e) {
            (void)e;
            return FALSE;
        }
        return TRUE;
    }
    if (m_request.bToHandle) {
        if (m_request.nHandle < 0)
            return TRUE;
        return _write(m_request.nHandle, pData, static_cast<unsigned int>(nCount)) == nCount;
    }
    if (!m_bFileOpen)
        return TRUE;
    try {
        m_file.Write(pData, static_cast<UINT>(nCount));
    } catch (CException& e) {
        (void)e;
        return FALSE;
    }
    return TRUE;
}

BOOL CTransferSocket::WaitUntilFinished() {
    CWeakRef<CTransferSocket> self(this);
    while (!m_bFinished) {
        MSG msg;
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return FALSE;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        } else {
            ::WaitMessage();
        }
        // Anything may have run: the list that owns this transfer may be gone with its document.
        if (!self)
            return FALSE;
    }
    return TRUE;
}

void CTransferSocket::Connect() {
    SetStatusText("Connecting");
    if (m_hSocket != INVALID_SOCKET)
        CAsyncSocket::Close();
    Create(0, SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE, nullptr);
    // The system's receive buffer, as for the listings (CGopherSocket::ConnectToServer).
    CAsyncDNSSocket::Connect(m_request.strHost, static_cast<UINT>(m_request.nPort));
}

void CTransferSocket::OnConnect(int nErrorCode) {
    if (m_bClosing)
        return;
    if (m_dlg.m_bCancelled && !m_bAttributePhase) {
        OnClose(0);
        return;
    }
    if (nErrorCode != 0) {
        SetStatusText("Connection Error");
        m_bOpen = FALSE;
        OnClose(-1);
        m_bFailed = TRUE;
        DiscardFile();
        CloseDialog();
        ::MessageBox(MainWindowHandle(), "Unable to connect\nCommunication Halted", "Connection Error",
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetStatusText("Connected");
    CString strRequest = m_request.strSelector + "\r\n";
    if (m_request.strPlus == "+") {
        strRequest = m_request.strSelector + "\t!\r\n";
        m_views.RemoveAll();
        m_parser.Reset(GOPHER_KIND_FILE, TRUE, TRUE);
    } else if (m_request.strPlus == "0") {
        m_dlg.PlayAnimation();
        strRequest = m_request.strSelector + "\t+" + m_strView + "\r\n";
        m_request.strPlus.Empty();
        // The data header line of the view's reply is no part of the file.
        m_parser.Reset(GOPHER_KIND_FILE, FALSE, TRUE);
    } else {
        m_dlg.PlayAnimation();
        m_parser.Reset(GOPHER_KIND_FILE, FALSE, FALSE);
    }
    SetStatusText("Sending Data");
    if (Send(strRequest.GetString(), strRequest.GetLength()) == SOCKET_ERROR) {
        SetStatusText("Connection Error");
        m_bOpen = FALSE;
        OnClose(-1);
        m_bFailed = TRUE;
        DiscardFile();
        CWeakRef<CTransferSocket> self(this);
        ::MessageBox(MainWindowHandle(), "Unable to send data\nCommunication Halted", "Connection Error",
                     MB_OK | MB_ICONEXCLAMATION);
        if (self)
            SetStatusText("Error Sending Data");
    }
}

void CTransferSocket::OnReceive(int /*nErrorCode*/) {
    if (m_bClosing)
        return;
    SetStatusText("Receiving Data");
    ReceiveBlock();
}

int CTransferSocket::ReceiveBlock() {
    char buffer[1024];
    if (m_hSocket == INVALID_SOCKET)
        return -1;
    const int nCount = Receive(buffer, sizeof buffer);
    if (m_bClosing)
        return 0;
    if (m_dlg.m_bCancelled && !m_bAttributePhase) {
        OnClose(-1);
        return 0;
    }
    if (nCount <= 0)
        return nCount;
    if (m_request.strPlus == "+") {
        m_parser.Feed(buffer, nCount, *this);
        return nCount;
    }
    int nSkip = 0;
    if (m_parser.GetState() == CGopherReplyParser::STATE_SKIP_LINE) {
        // A saved view keeps no "+n" header line: its bytes are passed over up to its LF.
        while (nSkip < nCount && buffer[nSkip] != '\n')
            ++nSkip;
        if (nSkip < nCount) {
            ++nSkip;
            m_parser.Reset(GOPHER_KIND_FILE, FALSE, FALSE);
        }
    }
    if (nCount > nSkip) {
        if (!WriteData(buffer + nSkip, nCount - nSkip)) {
            m_bFailed = TRUE;
            OnClose(-1);
            DiscardFile();
            ::MessageBox(nullptr, m_strPath + "\nThe file could not be written.", "Save to Disk",
                         MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    }
    m_nByteCount += nCount - nSkip;
    if (!m_dlg.m_bCancelled && m_dlg.m_hWnd) {
        CString strCount;
        strCount.Format("Recieved : %d bytes", m_nByteCount);
        ::SetDlgItemText(m_dlg.m_hWnd, IDC_RECEIVED, strCount);
    }
    return nCount;
}

void CTransferSocket::OnClose(int nErrorCode) {
    if (!m_dlg.m_bCancelled && nErrorCode != -1)
        while (ReceiveBlock() > 0) {
        }
    if (m_hSocket != INVALID_SOCKET)
        CAsyncDNSSocket::Close();
    if (m_bClosing || nErrorCode == -1) {
        // An abort keeps no partial data: the file the transfer would replace stays as it was.
        if (!m_bFinished && m_request.strPlus != "+")
            DiscardFile();
        ReleaseTarget();
        m_bFinished = TRUE;
        return;
    }
    SetStatusText("Connection Closed");
    if (m_request.strPlus == "+") {
        m_bAttributePhase = FALSE;
        m_request.strPlus.Empty();
        m_strView.Empty();
        if (m_views.GetSize() >= 2) {
            m_viewDlg.SetViews(m_views);
            CWeakRef<CTransferSocket> self(this);
            m_viewDlg.DoModal();
            if (!self)
                return;
            if (m_viewDlg.m_nChosen >= 0 && m_viewDlg.m_nChosen < m_views.GetSize()) {
                CString strView = m_views[m_viewDlg.m_nChosen];
                if (!strView.IsEmpty() && strView[0] == ' ')
                    strView = strView.Mid(1);
                const int nColon = strView.Find(':');
                m_strView = nColon < 0 ? strView : strView.Left(nColon);
                m_request.strPlus = "0";
            }
        }
        SaveTransferToDisk(m_request);
        return;
    }
    if (m_bFinished)
        return;
    CloseDialog();
    if (m_bOpen && ToCaller()) {
        // The caller's file has what arrived; the caller tells of it, not the download notification.
        m_bOpen = FALSE;
        if (nErrorCode != 0)
            m_bFailed = TRUE;
    } else if (m_bOpen) {
        m_bOpen = FALSE;
        if (nErrorCode == 0 && !m_bFailed && CommitFile()) {
            NotifyTransferComplete(m_strPath, TRUE, TRUE);
        } else {
            // A reset or broken connection is no complete file: nothing is opened or kept.
            m_bFailed = TRUE;
            DiscardFile();
            NotifyTransferFailed(m_strPath, TRUE);
        }
    }
    ReleaseTarget();
    m_bFinished = TRUE;
}
