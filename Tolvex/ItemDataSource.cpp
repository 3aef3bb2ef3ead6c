// CItemDataSource: the items' files and names, the one-after-the-other fetch into a caller's file or
// handle, and the rendering of the text and of the file list, refused while the held key is down.
#include "Tolvex/ItemDataSource.h"

#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "framework/OleBase/RegistryKey.h"
#include "platform/classlib/File.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/LowIo.h"
#include "platform/user/KeyState.h"

#include <cstring>

namespace {

// Characters that column 0 loses before it names a file.
const char kRemovedFromName[] = ":?*[]{}!@#$%^&() /\\\"";

// The list of dropped files: the 20-byte head (list at 20, drop point 0,0, non-client 1, narrow
// characters), each path and a zero, then two more zeros.
void WriteDropHead(CFile& file) {
    DROPFILES head = {};
    head.pFiles = sizeof head;
    head.fNC = TRUE;
    file.Write(&head, sizeof head);
}

void WritePath(CFile& file, const CString& strPath) {
    // The length includes the terminating zero, which separates the paths in the list.
    file.Write(strPath.GetString(), static_cast<UINT>(strPath.GetLength() + 1));
}

void WriteListEnd(CFile& file) {
    const char zeros[2] = {0, 0};
    file.Write(zeros, sizeof zeros);
}

} // namespace

// Column 0 is the type character followed by the display string. "0About us" loses its blank, the
// '0' selects "txt", and the result is "Aboutus.txt"; a type without an extension here leaves a
// trailing dot. The result is empty when no usable name remains, and callers must check for that.
CString MakeItemFileName(const CString& strColumn0) {
    std::string strName;
    for (char ch : strColumn0.str())
        if (!std::strchr(kRemovedFromName, ch))
            strName += ch;
    if (strName.empty())
        return CString();
    const char chType = strName[0];
    strName.erase(0, 1);
    const char* pszExt = chType == '0'   ? "txt"
                         : chType == 'h' ? "html"
                         : chType == '6' ? "uue"
                         : chType == 'g' ? "gif"
                                         : "";
    strName += '.';
    strName += pszExt;
    // Dots alone would name the folder or its parent.
    if (strName.find_first_not_of('.') == std::string::npos)
        return CString();
    return CString(std::move(strName));
}

// Returns an open handle that the caller has to close, or -1 with strPath left empty. The file
// goes into a temporary folder of its own.
int CreateItemTempFile(CTolvexDoc& doc, const CString& strColumn0, CString& strPath) {
    strPath.Empty();
    const CString strName = MakeItemFileName(strColumn0);
    char szTemp[MAX_PATH] = {};
    const DWORD nTemp = strName.IsEmpty() ? 0 : GetTempPath(200, szTemp);
    // GetTempPath returns the length it would need when the buffer is too small, so 200 or more
    // means that szTemp holds no path.
    if (nTemp == 0 || nTemp >= 200)
        return -1;
    char szFolder[MAX_PATH] = {};
    if (!AfxCreateTempFolder(szTemp, "gop", szFolder))
        return -1;
    // Recorded before the file is opened, so the document knows of the folder even if the open
    // fails.
    doc.m_tempFiles.Add(szFolder);
    const CString strFile = CString(szFolder) + "\\" + strName;
    const int nHandle =
        _open(strFile, _O_RDWR | _O_CREAT | _O_EXCL | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (nHandle < 0)
        return -1;
    doc.m_tempFiles.Add(strFile);
    strPath = strFile;
    return nHandle;
}

// Runs a transfer and returns only when it has finished, been ended or lost its document. The data
// goes to pFile if there is one, otherwise to nHandle; both stay the caller's to close.
// ITEM_NO_SLOT means that nothing was started, and ITEM_GONE that the document must not be used
// any more.
int FetchGopherItem(CTolvexDoc& doc, const CString& strHost, const CString& strPort,
                    const CString& strSelector, const CString& strPlusMark, const CString& strName,
                    CFile* pFile, int nHandle) {
    CGopherListCtrl& list = doc.List();
    const int nSlot = list.TakeTransferSlot();
    if (nSlot < 0)
        return ITEM_NO_SLOT;
    // The list owns the transfer; pTransfer only borrows it.
    list.m_transfers[nSlot] = std::make_unique<CTransferSocket>();
    list.m_slotInUse[nSlot] = TRUE;
    CTransferSocket* pTransfer = list.m_transfers[nSlot].get();
    CTransferRequest request;
    request.strHost = strHost;
    request.nPort = GopherPortNumber(strPort);
    request.strName = strName;
    request.strSelector = strSelector;
    request.nSlot = nSlot;
    request.strDownloadFolder = " ";
    request.strPlus = strPlusMark;
    CRegistryKey general(HKEY_CURRENT_USER, REGKEY_GENERAL, nullptr);
    request.bConfirmOverwrite = general.ReadDWORD("ConfirmFileOverwrite") != 0;
    request.bMinimize = general.ReadDWORD("MinimizeTransferDialog") != 0;
    request.bToFile = pFile != nullptr;
    request.pFile = pFile;
    request.bToHandle = pFile == nullptr;
    request.nHandle = nHandle;
    // Document and transfer can both be destroyed while the transfer runs, so after
    // SaveTransferToDisk they are reached only through these references, each checked before use.
    CWeakRef<CTolvexDoc> pDoc(&doc);
    CWeakRef<CTransferSocket> pAlive(pTransfer);
    pTransfer->SaveTransferToDisk(request);
    if (pAlive && !pAlive->IsFinished())
        pAlive->WaitUntilFinished();
    if (!pDoc)
        return ITEM_GONE;
    // A wait cut short (the program quits) must not leave the transfer writing into what the caller is
    // about to close.
    if (pAlive && !pAlive->IsFinished())
        pAlive->EndTransfer();
    return ITEM_FETCHED;
}

CItemDataSource::CItemDataSource(BOOL bClipboard, CStringArray& hosts, CStringArray& ports,
                                 CStringArray& selectors, CStringArray& plusMarks, CStringArray& names,
                                 int nHeldKey, CTolvexView* pView, const CStringArray* pTempPaths)
    : m_bClipboard(bClipboard), m_pView(pView), m_nHeldKey(nHeldKey) {
    // The names set the number of items. A shorter array is filled up with empty strings, so one
    // index is valid in all six members.
    for (int i = 0; i < names.GetSize(); ++i) {
        m_hosts.Add(i < hosts.GetSize() ? hosts[i] : CString());
        m_selectors.Add(i < selectors.GetSize() ? selectors[i] : CString());
        m_ports.Add(i < ports.GetSize() ? ports[i] : CString());
        m_plusMarks.Add(i < plusMarks.GetSize() ? plusMarks[i] : CString());
        m_names.Add(names[i]);
        m_tempPaths.Add(pTempPaths && i < pTempPaths->GetSize() ? (*pTempPaths)[i] : CString());
    }
    // Only the formats are announced here; the data is produced in OnRenderFileData when a target
    // asks for it.
    DelayRenderFileData(CF_TEXT);
    DelayRenderFileData(CF_HDROP);
}

CItemDataSource::~CItemDataSource() = default;

CTolvexDoc* CItemDataSource::Document() const {
    CTolvexView* pView = m_pView;
    return pView ? pView->GetDocument() : nullptr;
}

BOOL CItemDataSource::OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) {
    if (!lpFormatEtc || !pFile)
        return FALSE;
    // Nothing is fetched while the button that carries a drag is still down.
    if (m_nHeldKey != 0 && GetKeyState(m_nHeldKey) < 0)
        return FALSE;
    // A failed write throws a CException, which is turned into a refusal here instead of passing
    // through the OLE code that asked for the data.
    try {
        if (lpFormatEtc->cfFormat == CF_TEXT)
            return RenderText(*pFile);
        if (lpFormatEtc->cfFormat != CF_HDROP)
            return FALSE;
        // The clipboard's list names temporary files that exist already, so nothing is fetched;
        // items without a path are left out.
        if (m_bClipboard) {
            WriteDropHead(*pFile);
            for (int i = 0; i < m_tempPaths.GetSize(); ++i)
                if (!m_tempPaths[i].IsEmpty())
                    WritePath(*pFile, m_tempPaths[i]);
            WriteListEnd(*pFile);
            return TRUE;
        }
        // The flag works once: the first request for the file list is refused and clears it, the
        // next one goes through.
        if (m_bRefuseFirstDrop) {
            m_bRefuseFirstDrop = FALSE;
            return FALSE;
        }
        // RenderFileList empties the arrays after a complete run, so another request for the list
        // ends here instead of fetching everything again.
        if (m_hosts.GetSize() == 0)
            return FALSE;
        return RenderFileList(*pFile);
    } catch (CException& e) {
        (void)e;
        return FALSE;
    }
}

BOOL CItemDataSource::RenderText(CFile& file) {
    for (int i = 0; i < m_names.GetSize(); ++i) {
        if (m_bClipboard) {
            // Copy's files hold the data already; one that is gone gives nothing.
            if (m_tempPaths[i].IsEmpty())
                continue;
            // The file's bytes are copied in blocks of 1024; a file of 2500 takes reads of 1024,
            // 1024 and 452, and the 0 after them ends the loop.
            const int nHandle = _open(m_tempPaths[i], _O_RDONLY | _O_BINARY);
            if (nHandle < 0)
                continue;
            char block[1024];
            int nRead;
            // This inner handler exists to close the handle; the one in OnRenderFileData could
            // not, as it does not know it.
            try {
                while ((nRead = _read(nHandle, block, sizeof block)) > 0)
                    file.Write(block, static_cast<UINT>(nRead));
            } catch (CException& e) {
                (void)e;
                _close(nHandle);
                return FALSE;
            }
            _close(nHandle);
            continue;
        }
        // A drag fetches straight into the data; no temporary file is involved.
        CTolvexDoc* pDoc = Document();
        // Looked up again for each item, because the fetch of the one before runs long enough for
        // the document to close.
        if (!pDoc)
            return FALSE;
        const int nResult = FetchGopherItem(*pDoc, m_hosts[i], m_ports[i], m_selectors[i], m_plusMarks[i],
                                            "Retrieving Data...", &file, -1);
        if (nResult != ITEM_FETCHED)
            return FALSE;
    }
    if (!m_bClipboard)
        if (CTolvexView* pView = m_pView)
            pView->m_bDragEnabled = TRUE;
    // CF_TEXT data ends with a zero byte; one follows the joined texts of all items.
    const char chZero = 0;
    file.Write(&chZero, 1);
    return TRUE;
}

// Fetches each dragged item into its own temporary file and lists the paths. An item for which no
// file can be created is left out, while a fetch that does not complete refuses the whole list and
// leaves the arrays filled.
BOOL CItemDataSource::RenderFileList(CFile& file) {
    WriteDropHead(file);
    for (int i = 0; i < m_names.GetSize(); ++i) {
        CTolvexDoc* pDoc = Document();
        if (!pDoc)
            return FALSE;
        CString strPath;
        const int nHandle = CreateItemTempFile(*pDoc, m_names[i], strPath);
        if (nHandle < 0)
            continue;
        const int nResult = FetchGopherItem(*pDoc, m_hosts[i], m_ports[i], m_selectors[i], m_plusMarks[i],
                                            strPath, nullptr, nHandle);
        // Closed before the result is tested, so that neither outcome leaks the handle, and before
        // the path is handed to the drop target.
        _close(nHandle);
        if (nResult != ITEM_FETCHED)
            return FALSE;
        WritePath(file, strPath);
    }
    WriteListEnd(file);
    // All six arrays are emptied together, since they share one index.
    m_hosts.RemoveAll();
    m_selectors.RemoveAll();
    m_ports.RemoveAll();
    m_plusMarks.RemoveAll();
    m_tempPaths.RemoveAll();
    m_names.RemoveAll();
    if (CTolvexView* pView = m_pView)
        pView->m_bDragEnabled = TRUE;
    return TRUE;
}
