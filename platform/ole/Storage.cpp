// Structured storage in memory: storages and streams over a tree of elements, loaded from and saved to
// compound files (StorageFile.cpp).
#include "platform/ole/Storage.h"

#include "platform/ole/Storage_p.h"

#include "platform/classlib/File.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Keeps a compound file as a tree of shared nodes in memory, with reference-counted storage and
// stream objects as views onto it. Opening a root reads the whole file into the tree; reads and
// writes then touch only memory, and the file is replaced on a root's Commit or on the last
// release of a changed direct root. Each child view holds a reference to its parent, so the root
// is released last. One change counter, shared below a root, tells whether a write is due.
// Transacted storages work on a clone and hand it over on Commit.
void* CoTaskMemAlloc(size_t cb) {
    return std::malloc(cb ? cb : 1);
}

void CoTaskMemFree(void* pv) {
    std::free(pv);
}

using namespace orvstg;

namespace {

// The largest signed 32-bit value, the same bound that COleStreamFile::Seek sets for the positions
// it returns as a LONG.
const size_t kMaxStreamSize = 0x7FFFFFFF;

// A name the file format can hold: 1 to 31 characters, no control characters and none of \ / : !.
bool IsValidName(LPCOLESTR pszName) {
    // The length is counted in characters, not bytes: 31 two-byte letters take 62 bytes and still
    // pass. Validation comes first because g_utf8_strlen expects valid UTF-8.
    if (!pszName || !*pszName || !g_utf8_validate(pszName, -1, nullptr) || g_utf8_strlen(pszName, -1) > 31)
        return false;
    // Checking single bytes is enough, since the bytes of a multi-byte UTF-8 character are 0x80 or
    // above and cannot look like a forbidden one.
    for (const char* p = pszName; *p; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (ch < 0x20 || ch == '\\' || ch == '/' || ch == ':' || ch == '!')
            return false;
    }
    return true;
}

bool IsWritable(DWORD grfMode) {
    // The low two bits hold the access mode, and read is the value 0, so it has to be compared and
    // cannot be tested as a flag.
    return (grfMode & 3) != STGM_READ;
}

LPOLESTR DupName(const std::string& strName) {
    // The copy comes from CoTaskMemAlloc because it leaves through STATSTG, whose receiver frees
    // it with CoTaskMemFree.
    auto* psz = static_cast<LPOLESTR>(CoTaskMemAlloc(strName.size() + 1));
    std::memcpy(psz, strName.c_str(), strName.size() + 1);
    return psz;
}

// The file behind a root storage and the lock that stands for its share mode.
struct CDocfile {
    std::string strHost; // empty for a storage in memory only
    CString strPath;     // Windows form
    std::unique_ptr<CFile> pLock;
    bool bWritten = false; // the file at strHost holds a version of this storage

    // Holds the share mode on the file now at the path; FALSE when another holder refuses it.
    BOOL Lock(DWORD grfMode) {
        // The earlier handle is closed first, so that this storage's own lock cannot refuse the
        // new open.
        pLock.reset();
        auto pFile = std::make_unique<CFile>();
        CFileException e;
        // The share bits under 0x70 have the same values in storage and CFile modes and pass
        // straight through. Only a sharing violation counts as a refusal; after another failure
        // the result is TRUE with no lock held.
        if (!pFile->Open(strHost.c_str(), CFile::modeRead | (grfMode & 0x70), &e))
            return e.m_cause != CFileException::sharingViolation;
        pLock = std::move(pFile);
        return TRUE;
    }
};

// Counts the changes under one root, so a direct root knows whether its last release must write.
struct CChangeCount {
    ULONGLONG nChanges = 0;
};
using PChanges = std::shared_ptr<CChangeCount>;

class CStorageImpl;

class CStreamImpl final : public IStream {
public:
    CStreamImpl(CStorageImpl* pParent, PNode pNode, DWORD grfMode, PChanges pChanges);

    ULONG AddRef() override { return ++m_cRef; }
    ULONG Release() override;
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

private:
    // Private, so that the object can end only through Release.
    ~CStreamImpl() override;

    // Starts at 1, the reference that the creating call hands to its caller.
    ULONG m_cRef = 1;
    CStorageImpl* m_pParent; // a reference is held, so the tree outlives the stream
    PNode m_pNode;
    DWORD m_grfMode;
    PChanges m_pChanges;
    // Belongs to this stream object, not to the node: two streams opened on one element share the
    // data but move separately.
    size_t m_nPosition = 0;
};

class CStorageImpl final : public IStorage {
public:
    // A root storage over a file (or memory only, when pFile has no path).
    CStorageImpl(PNode pNode, DWORD grfMode, std::unique_ptr<CDocfile> pFile, bool bCreated)
        : m_pParent(nullptr), m_grfMode(grfMode), m_pFile(std::move(pFile)),
          m_pChanges(std::make_shared<CChangeCount>()) {
        // pFile has already been moved into m_pFile, and SetUp reads m_grfMode, so both are set in
        // the initialiser list before this call.
        SetUp(std::move(pNode));
        // A created file is written even when nothing was put into it.
        m_nWrittenChanges = bCreated ? static_cast<ULONGLONG>(-1) : 0;
    }
    // An element of a parent storage.
    CStorageImpl(CStorageImpl* pParent, PNode pNode, DWORD grfMode)
        : m_pParent(pParent), m_grfMode(grfMode), m_pChanges(pParent->m_pChanges) {
        // Keeps the parent, and through it the root, alive until this storage's destructor
        // releases it.
        m_pParent->AddRef();
        SetUp(std::move(pNode));
    }

    ULONG AddRef() override { return ++m_cRef; }
    ULONG Release() override;
    HRESULT CreateStream(LPCOLESTR pwcsName, DWORD grfMode, DWORD, DWORD, IStream** ppstm) override;
    HRESULT OpenStream(LPCOLESTR pwcsName, void*, DWORD grfMode, DWORD, IStream** ppstm) override;
    HRESULT CreateStorage(LPCOLESTR pwcsName, DWORD grfMode, DWORD, DWORD, IStorage** ppstg) override;
    HRESULT OpenStorage(LPCOLESTR pwcsName, IStorage*, DWORD grfMode, SNB, DWORD, IStorage** ppstg) override;
    HRESULT DestroyElement(LPCOLESTR pwcsName) override;
    HRESULT RenameElement(LPCOLESTR pwcsOldName, LPCOLESTR pwcsNewName) override;
    HRESULT Commit(DWORD grfCommitFlags) override;
    HRESULT Revert() override;
    HRESULT SetClass(REFCLSID clsid) override;
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

    bool IsWritable() const { return ::IsWritable(m_grfMode); }

private:
    ~CStorageImpl() override;

    bool IsTransacted() const { return (m_grfMode & STGM_TRANSACTED) != 0; }
    void SetUp(PNode pNode) {
        m_pBase = std::move(pNode);
        // A transacted storage works on a copy until it commits.
        m_pNode = IsTransacted() ? m_pBase->Clone() : m_pBase;
    }
    // Stamps the shown node and raises the root's counter. A change that skipped the counter could
    // be lost, since a direct root compares it on its last release to decide whether to write.
    void Changed() {
        m_pNode->mtime = Now();
        ++m_pChanges->nChanges;
    }
    // Finds or makes the element for CreateStream and CreateStorage.
    HRESULT MakeElement(LPCOLESTR pwcsName, DWORD grfMode, bool bStorage, PNode& pNode);
    HRESULT WriteRoot();

    ULONG m_cRef = 1;
    CStorageImpl* m_pParent;
    PNode m_pBase; // the element as the parent (or the file) has it
    PNode m_pNode; // the element as this storage shows it
    // Fixed at opening; it decides write access and whether m_pNode is a clone of m_pBase or the
    // same node.
    DWORD m_grfMode;
    std::unique_ptr<CDocfile> m_pFile;
    PChanges m_pChanges;
    // The counter's value at the last write. A created root starts at the largest ULONGLONG, which
    // differs from 0 changes and so forces a first write; an opened one starts at 0 and is left
    // alone until something changes.
    ULONGLONG m_nWrittenChanges = 0;
};

CStreamImpl::CStreamImpl(CStorageImpl* pParent, PNode pNode, DWORD grfMode, PChanges pChanges)
    : m_pParent(pParent), m_pNode(std::move(pNode)), m_grfMode(grfMode), m_pChanges(std::move(pChanges)) {
    m_pParent->AddRef();
}

CStreamImpl::~CStreamImpl() {
    // This may be the last reference to the parent, and the chain can run up to the root, which
    // then writes its file.
    m_pParent->Release();
}

ULONG CStreamImpl::Release() {
    ULONG cRef = --m_cRef;
    if (cRef == 0)
        delete this;
    return cRef;
}

HRESULT CStreamImpl::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    size_t nSize = m_pNode->data.size();
    // Reading stops at the end of the data: with 10 bytes, position 8 and cb 5, it copies 2 and
    // moves to 10. The next read gives 0 bytes and still S_OK, so the count is what marks the end.
    size_t nRead = m_nPosition >= nSize ? 0 : std::min<size_t>(cb, nSize - m_nPosition);
    if (nRead)
        std::memcpy(pv, m_pNode->data.data() + m_nPosition, nRead);
    m_nPosition += nRead;
    if (pcbRead)
        *pcbRead = static_cast<ULONG>(nRead);
    return S_OK;
}

HRESULT CStreamImpl::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    if (pcbWritten)
        *pcbWritten = 0;
    if (!IsWritable(m_grfMode))
        return STG_E_ACCESSDENIED;
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    // Checked before anything is changed, so a write that would pass the limit stores no part of
    // its data.
    if (m_nPosition + cb > kMaxStreamSize)
        return STG_E_MEDIUMFULL;
    // Grows the data only when the write runs past its end: 10 bytes, position 8 and cb 5 give a
    // size of 13. If a seek went beyond the end, the gap is filled with zero bytes.
    if (m_nPosition + cb > m_pNode->data.size())
        m_pNode->data.resize(m_nPosition + cb);
    if (cb)
        std::memcpy(m_pNode->data.data() + m_nPosition, pv, cb);
    m_nPosition += cb;
    m_pNode->mtime = Now();
    ++m_pChanges->nChanges;
    if (pcbWritten)
        *pcbWritten = cb;
    return S_OK;
}

HRESULT CStreamImpl::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
    long long nBase;
    switch (dwOrigin) {
    case STREAM_SEEK_SET:
        nBase = 0;
        break;
    case STREAM_SEEK_CUR:
        nBase = static_cast<long long>(m_nPosition);
        break;
    case STREAM_SEEK_END:
        nBase = static_cast<long long>(m_pNode->data.size());
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // Worked out in signed 64 bits so that a negative target shows. With 100 bytes, -20 from the
    // end gives 80, while -101 gives -1 and fails with the position unchanged. A target past the
    // end is allowed up to the limit.
    long long nNew = nBase + dlibMove.QuadPart;
    if (nNew < 0 || static_cast<unsigned long long>(nNew) > kMaxStreamSize)
        return STG_E_INVALIDFUNCTION;
    m_nPosition = static_cast<size_t>(nNew);
    if (plibNewPosition)
        plibNewPosition->QuadPart = static_cast<ULONGLONG>(nNew);
    return S_OK;
}

HRESULT CStreamImpl::SetSize(ULARGE_INTEGER libNewSize) {
    if (!IsWritable(m_grfMode))
        return STG_E_ACCESSDENIED;
    if (libNewSize.QuadPart > kMaxStreamSize)
        return STG_E_MEDIUMFULL;
    // The position is not moved, so after a cut it may lie beyond the end; Read then returns 0
    // bytes and Write fills the gap.
    m_pNode->data.resize(static_cast<size_t>(libNewSize.QuadPart));
    m_pNode->mtime = Now();
    ++m_pChanges->nChanges;
    return S_OK;
}

HRESULT CStreamImpl::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
    // Members not set below, such as the name under STATFLAG_NONAME, stay zero.
    std::memset(pstatstg, 0, sizeof(*pstatstg));
    if (!(grfStatFlag & STATFLAG_NONAME))
        pstatstg->pwcsName = DupName(m_pNode->strName);
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = m_pNode->data.size();
    pstatstg->mtime = m_pNode->mtime;
    pstatstg->grfMode = m_grfMode;
    return S_OK;
}

CStorageImpl::~CStorageImpl() {
    if (m_pParent)
        m_pParent->Release();
}

// Child storages and streams each hold a reference, so a root gets past the count test only after
// they are gone. A transacted root is not written here: what it did not commit is dropped.
ULONG CStorageImpl::Release() {
    ULONG cRef = --m_cRef;
    if (cRef != 0)
        return cRef;
    // A direct root with changes (or never written since it was created) goes to its file now.
    if (!m_pParent && !IsTransacted() && IsWritable() && m_pChanges->nChanges != m_nWrittenChanges) {
        // Release can return only a count, so a failed write is just traced. A caller that needs
        // the result must call Commit before letting go.
        HRESULT hr = WriteRoot();
        if (FAILED(hr))
            TRACE("Warning: compound file %s not written on release: %08X\n",
                  m_pFile ? m_pFile->strPath.GetString() : "", static_cast<unsigned>(hr));
    }
    delete this;
    return 0;
}

HRESULT CStorageImpl::WriteRoot() {
    // A root in memory has no file; marking its changes as written keeps the bookkeeping the same
    // for both kinds.
    if (!m_pFile || m_pFile->strHost.empty()) {
        m_nWrittenChanges = m_pChanges->nChanges;
        return S_OK;
    }
    ULONGLONG nChanges = m_pChanges->nChanges;
    HRESULT hr = WriteDocfile(*m_pNode, m_pFile->strHost);
    // On failure the written count stays behind, so a direct root tries again on its last release.
    if (FAILED(hr))
        return hr;
    m_nWrittenChanges = nChanges;
    m_pFile->bWritten = true;
    // The rename put a new file in place; the share mode is held on that one from now on.
    m_pFile->Lock(m_grfMode);
    return S_OK;
}

// The name is checked first, then this storage's access, then the mode asked for the element.
// Streams and storages share one set of names, so an existing element of either kind is in the way
// unless STGM_CREATE is given.
HRESULT CStorageImpl::MakeElement(LPCOLESTR pwcsName, DWORD grfMode, bool bStorage, PNode& pNode) {
    if (!IsValidName(pwcsName))
        return STG_E_INVALIDNAME;
    if (!IsWritable())
        return STG_E_ACCESSDENIED;
    if (!::IsWritable(grfMode))
        return STG_E_INVALIDFLAG;
    PNode pOld = m_pNode->Find(pwcsName);
    if (pOld) {
        if (!(grfMode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        // The old node leaves the tree with all it holds, and a new empty one takes its name;
        // STGM_CREATE replaces and does not reuse.
        m_pNode->Remove(pOld);
    }
    pNode = std::make_shared<CStgNode>();
    pNode->strName = pwcsName;
    pNode->bStorage = bStorage;
    pNode->mtime = Now();
    m_pNode->children.push_back(pNode);
    Changed();
    return S_OK;
}

HRESULT CStorageImpl::CreateStream(LPCOLESTR pwcsName, DWORD grfMode, DWORD, DWORD, IStream** ppstm) {
    if (!ppstm)
        return STG_E_INVALIDPOINTER;
    *ppstm = nullptr;
    PNode pNode;
    HRESULT hr = MakeElement(pwcsName, grfMode, false, pNode);
    if (FAILED(hr))
        return hr;
    *ppstm = new CStreamImpl(this, pNode, grfMode, m_pChanges);
    return S_OK;
}

HRESULT CStorageImpl::OpenStream(LPCOLESTR pwcsName, void*, DWORD grfMode, DWORD, IStream** ppstm) {
    if (!ppstm)
        return STG_E_INVALIDPOINTER;
    *ppstm = nullptr;
    if (!IsValidName(pwcsName))
        return STG_E_INVALIDNAME;
    // A child may not have more access than its storage: a read-only storage opens its elements
    // for reading only.
    if (::IsWritable(grfMode) && !IsWritable())
        return STG_E_ACCESSDENIED;
    PNode pNode = m_pNode->Find(pwcsName);
    // A storage of that name is reported as not found, because the caller asked for a stream.
    if (!pNode || pNode->bStorage)
        return STG_E_FILENOTFOUND;
    *ppstm = new CStreamImpl(this, pNode, grfMode, m_pChanges);
    return S_OK;
}

HRESULT CStorageImpl::CreateStorage(LPCOLESTR pwcsName, DWORD grfMode, DWORD, DWORD, IStorage** ppstg) {
    if (!ppstg)
        return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    PNode pNode;
    HRESULT hr = MakeElement(pwcsName, grfMode, true, pNode);
    if (FAILED(hr))
        return hr;
    *ppstg = new CStorageImpl(this, pNode, grfMode);
    return S_OK;
}

HRESULT CStorageImpl::OpenStorage(LPCOLESTR pwcsName, IStorage*, DWORD grfMode, SNB, DWORD,
                                  IStorage** ppstg) {
    if (!ppstg)
        return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    if (!IsValidName(pwcsName))
        return STG_E_INVALIDNAME;
    if (::IsWritable(grfMode) && !IsWritable())
        return STG_E_ACCESSDENIED;
    PNode pNode = m_pNode->Find(pwcsName);
    // The reverse of OpenStream: a stream of that name does not count as a storage.
    if (!pNode || !pNode->bStorage)
        return STG_E_FILENOTFOUND;
    *ppstg = new CStorageImpl(this, pNode, grfMode);
    return S_OK;
}

HRESULT CStorageImpl::DestroyElement(LPCOLESTR pwcsName) {
    if (!IsValidName(pwcsName))
        return STG_E_INVALIDNAME;
    if (!IsWritable())
        return STG_E_ACCESSDENIED;
    PNode pNode = m_pNode->Find(pwcsName);
    if (!pNode)
        return STG_E_FILENOTFOUND;
    // Streams and storages still open on it keep their own copy alive and write nowhere.
    m_pNode->Remove(pNode);
    Changed();
    return S_OK;
}

HRESULT CStorageImpl::RenameElement(LPCOLESTR pwcsOldName, LPCOLESTR pwcsNewName) {
    if (!IsValidName(pwcsOldName) || !IsValidName(pwcsNewName))
        return STG_E_INVALIDNAME;
    if (!IsWritable())
        return STG_E_ACCESSDENIED;
    PNode pNode = m_pNode->Find(pwcsOldName);
    if (!pNode)
        return STG_E_FILENOTFOUND;
    PNode pOther = m_pNode->Find(pwcsNewName);
    // Finding the element itself under the new name is no conflict, so renaming it to its present
    // name succeeds.
    if (pOther && pOther != pNode)
        return STG_E_FILEALREADYEXISTS;
    pNode->strName = pwcsNewName;
    Changed();
    return S_OK;
}

HRESULT CStorageImpl::Commit(DWORD) {
    if (!IsWritable())
        return STG_E_ACCESSDENIED;
    // A root writes its shown tree to the file at once, transacted or not. A child only passes its
    // changes to the parent, so they reach the file when the root is written.
    if (!m_pParent)
        return WriteRoot();
    if (IsTransacted()) {
        // The parent gets a copy, so this storage may go on changing its own.
        PNode pCopy = m_pNode->Clone();
        // The contents are put into the existing base node instead of replacing it, because the
        // parent's tree refers to that node. The name is left alone.
        m_pBase->clsid = pCopy->clsid;
        m_pBase->children = std::move(pCopy->children);
        m_pBase->mtime = Now();
        ++m_pChanges->nChanges;
    }
    return S_OK;
}

HRESULT CStorageImpl::Revert() {
    // A direct storage changes the base node itself and has no earlier state to go back to.
    if (!IsTransacted())
        return S_OK;
    if (!m_pParent) {
        // The root goes back to its file as it was last read or written.
        if (m_pFile && !m_pFile->strHost.empty() && m_pFile->bWritten) {
            // Read into a local first, so a failed read leaves the present tree untouched.
            PNode pRoot;
            HRESULT hr = ReadDocfile(m_pFile->strHost, pRoot);
            if (FAILED(hr))
                return hr;
            m_pBase = pRoot;
        } else {
            m_pBase = std::make_shared<CStgNode>();
            m_pBase->bStorage = true;
            m_pBase->mtime = Now();
        }
    }
    // The uncommitted copy is dropped for a new clone. Streams opened before this still refer to
    // nodes of the old copy, so they must be opened again to see the reverted state.
    m_pNode = m_pBase->Clone();
    return S_OK;
}

HRESULT CStorageImpl::SetClass(REFCLSID clsid) {
    if (!IsWritable())
        return STG_E_ACCESSDENIED;
    m_pNode->clsid = clsid;
    Changed();
    return S_OK;
}

HRESULT CStorageImpl::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
    std::memset(pstatstg, 0, sizeof(*pstatstg));
    // A root has no element name and gives its file's Windows path, or an empty string when it
    // lives in memory only.
    if (!(grfStatFlag & STATFLAG_NONAME))
        pstatstg->pwcsName = DupName(m_pParent ? m_pNode->strName : m_pFile ? m_pFile->strPath.str() : "");
    pstatstg->type = STGTY_STORAGE;
    pstatstg->mtime = m_pNode->mtime;
    pstatstg->grfMode = m_grfMode;
    pstatstg->clsid = m_pNode->clsid;
    return S_OK;
}

// The host path and Windows path of a storage file name; FALSE when the name is no host place.
BOOL ResolvePath(LPCOLESTR pwcsName, CDocfile& file) {
    std::string strHost;
    if (!AfxHostPath(pwcsName, strHost) || strHost.empty())
        return FALSE;
    std::error_code ec;
    // The path is made absolute now because the file may be written much later, when the current
    // directory may be another. From /home/u, the name a/../b.stg becomes /home/u/b.stg.
    std::filesystem::path path = std::filesystem::absolute(strHost, ec);
    file.strHost = ec ? strHost : path.lexically_normal().string();
    file.strPath = AfxWindowsPath(file.strHost);
    return TRUE;
}

} // namespace

HRESULT StgCreateDocfile(LPCOLESTR pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen) {
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    // A new storage must be filled, so a read-only mode is refused before the path is looked at.
    if (!IsWritable(grfMode))
        return STG_E_INVALIDFLAG;
    auto pFile = std::make_unique<CDocfile>();
    // A null name gives a storage in memory only: strHost stays empty, and WriteRoot then writes
    // no file.
    if (pwcsName) {
        if (!ResolvePath(pwcsName, *pFile))
            return STG_E_PATHNOTFOUND;
        struct stat st;
        if (::stat(pFile->strHost.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return STG_E_ACCESSDENIED;
            // An existing file is replaced only with STGM_CREATE, and even then its content stays
            // until the new storage is first written.
            if (!(grfMode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            if (!pFile->Lock(grfMode))
                return STG_E_SHAREVIOLATION;
        } else {
            std::error_code ec;
            // The file is not made yet, so a missing folder is reported here and not left to the
            // first write.
            if (!std::filesystem::is_directory(std::filesystem::path(pFile->strHost).parent_path(), ec))
                return STG_E_PATHNOTFOUND;
        }
    }
    auto pRoot = std::make_shared<CStgNode>();
    pRoot->bStorage = true;
    pRoot->mtime = Now();
    *ppstgOpen = new CStorageImpl(pRoot, grfMode, std::move(pFile), true);
    return S_OK;
}

HRESULT StgOpenStorage(LPCOLESTR pwcsName, IStorage*, DWORD grfMode, SNB, DWORD, IStorage** ppstgOpen) {
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName)
        return STG_E_INVALIDNAME;
    auto pFile = std::make_unique<CDocfile>();
    if (!ResolvePath(pwcsName, *pFile))
        return STG_E_PATHNOTFOUND;
    // The share mode is taken first, so a file held alone by another is not even read.
    struct stat st;
    // A missing file or a directory skips the lock and goes on to ReadDocfile, whose result is
    // returned.
    if (::stat(pFile->strHost.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !pFile->Lock(grfMode))
        return STG_E_SHAREVIOLATION;
    PNode pRoot;
    HRESULT hr = ReadDocfile(pFile->strHost, pRoot);
    if (FAILED(hr))
        return hr;
    // The file already holds this storage, so a transacted Revert may read it again.
    pFile->bWritten = true;
    *ppstgOpen = new CStorageImpl(pRoot, grfMode, std::move(pFile), false);
    return S_OK;
}

HRESULT StgIsStorageFile(LPCOLESTR pwcsName) {
    CDocfile file;
    if (!pwcsName || !ResolvePath(pwcsName, file))
        return STG_E_PATHNOTFOUND;
    int fd = ::open(file.strHost.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? STG_E_FILENOTFOUND : ErrnoToResult(errno);
    BYTE abHeader[sizeof(kSignature)] = {};
    ssize_t n = ::read(fd, abHeader, sizeof(abHeader));
    ::close(fd);
    // A file shorter than the signature counts as another kind of file. S_FALSE is a success code,
    // so callers must compare with S_OK and not use SUCCEEDED.
    return n == static_cast<ssize_t>(sizeof(abHeader)) &&
                   std::memcmp(abHeader, kSignature, sizeof(kSignature)) == 0
               ? S_OK
               : S_FALSE;
}

HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid) {
    if (!pStg)
        return E_INVALIDARG;
    return pStg->SetClass(rclsid);
}

HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid) {
    if (!pStg || !pclsid)
        return E_INVALIDARG;
    STATSTG stat;
    // The name is left out because nothing here would free it. On failure the caller gets
    // CLSID_NULL together with the error.
    HRESULT hr = pStg->Stat(&stat, STATFLAG_NONAME);
    *pclsid = SUCCEEDED(hr) ? stat.clsid : CLSID_NULL;
    return hr;
}
