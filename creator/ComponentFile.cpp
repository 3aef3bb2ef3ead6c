// CComponentFile: writes an internet component, the compound file that a suite program opens as its
// own document.
#include "creator/ComponentFile.h"

#include "framework/OleBase/DocHeader.h"
#include "platform/classlib/Archive.h"
#include "platform/kernel/Trace.h"
#include "platform/ole/OleStreamFile.h"
#include "platform/ole/Storage.h"

namespace {

// Releases the root storage on every way out.
class CStorageRef {
public:
    ~CStorageRef() {
        // Still null when the storage could not be created.
        if (m_pStorage)
            m_pStorage->Release();
    }
    IStorage* m_pStorage = nullptr;
};

} // namespace

BOOL CComponentFile::Write(LPCSTR lpszPath, const CString& strText) {
    CStorageRef root;
    // In transacted mode the changes reach the file only through the Commit at the end; a return
    // before it releases the storage and drops them.
    HRESULT hr = StgCreateDocfile(
        lpszPath, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &root.m_pStorage);
    if (FAILED(hr) || !root.m_pStorage) {
        TRACE("Component file %s could not be created: %08lX\n", lpszPath, static_cast<unsigned long>(hr));
        return FALSE;
    }
    // Declared after root, so the stream is destroyed before the storage that holds it.
    COleStreamFile stream;
    if (!stream.CreateStream(root.m_pStorage, "Contents",
                             CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate)) {
        TRACE("Component file %s: no \"Contents\" stream\n", lpszPath);
        return FALSE;
    }
    try {
        CArchive ar(&stream, CArchive::store, 512);
        ar << static_cast<BYTE>(1);
        WriteArchiveStrings(ar, strText, strText, strText);
        // The archive buffers its output, so it must be closed while the stream is still open.
        // Closing both inside the try block lets a late write error reach the handler.
        ar.Close();
        stream.Close();
    } catch (CException&) {
        TRACE("Component file %s could not be written\n", lpszPath);
        // Abort closes without throwing, where Close could raise a second exception inside the
        // handler.
        stream.Abort();
        return FALSE;
    }
    hr = root.m_pStorage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) {
        TRACE("Component file %s could not be committed: %08lX\n", lpszPath, static_cast<unsigned long>(hr));
        return FALSE;
    }
    return TRUE;
}
