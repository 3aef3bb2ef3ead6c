// Structured storage in memory, loaded from and saved to compound files through libgsf.
#include "platform/ole/Storage.h"

#include "platform/classlib/File.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

void* CoTaskMemAlloc(size_t cb) {
    return std::malloc(cb ? cb : 1);
}

void CoTaskMemFree(void* pv) {
    std::free(pv);
}

namespace {

const BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Storages nested deeper than this are taken for a damaged file.
const int kMaxDepth = 64;
const size_t kMaxStreamSize = 0x7FFFFFFF;

// One element of a compound file: a storage with children and a class id, or a stream with bytes.
struct CStgNode;
using PNode = std::shared_ptr<CStgNode>;
struct CStgNode {
    std::string strName;
    bool bStorage = false;
    CLSID clsid = GUID_NULL;
    std::vector<BYTE> data;
    std::vector<PNode> children;
    FILETIME mtime = {0, 0};

    PNode Find(LPCOLESTR pszName) const {
        for (const PNode& pChild : children) {
            if (CString(pChild->strName).CompareNoCase(pszName) == 0)
                return pChild;
        }
        return nullptr;
    }
    void Remove(const PNode& pChild) {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (*it == pChild) {
                children.erase(it);
                return;
            }
        }
    }
    PNode Clone() const {
        auto pCopy = std::make_shared<CStgNode>();
        pCopy->strName = strName;
        pCopy->bStorage = bStorage;
        pCopy->clsid = clsid;
        pCopy->data = data;
        pCopy->mtime = mtime;
        for (const PNode& pChild : children)
            pCopy->children.push_back(pChild->Clone());
        return pCopy;
    }
};

FILETIME FileTimeFromUnix(time_t t, long nNanoseconds) {
    // 100-nanosecond steps since 1601.
    ULONGLONG n = (static_cast<ULONGLONG>(t) + 11644473600ULL) * 10000000ULL +
                  static_cast<ULONGLONG>(nNanoseconds / 100);
    return {static_cast<DWORD>(n), static_cast<DWORD>(n >> 32)};
}

FILETIME Now() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

// A name the file format can hold: 1 to 31 characters, no control characters and none of \ / : !.
bool IsValidName(LPCOLESTR pszName) {
    if (!pszName || !*pszName || !g_utf8_validate(pszName, -1, nullptr) || g_utf8_strlen(pszName, -1) > 31)
        return false;
    for (const char* p = pszName; *p; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (ch < 0x20 || ch == '\\' || ch == '/' || ch == ':' || ch == '!')
            return false;
    }
    return true;
}

bool IsWritable(DWORD grfMode) {
    return (grfMode & 3) != STGM_READ;
}

LPOLESTR DupName(const std::string& strName) {
    auto* psz = static_cast<LPOLESTR>(CoTaskMemAlloc(strName.size() + 1));
    std::memcpy(psz, strName.c_str(), strName.size() + 1);
    return psz;
}

HRESULT ErrnoToResult(int nErrno) {
    switch (nErrno) {
    case ENOENT:
    case ENOTDIR:
        return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return STG_E_ACCESSDENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return STG_E_MEDIUMFULL;
    case EMFILE:
    case ENFILE:
        return STG_E_TOOMANYOPENFILES;
    case ENOMEM:
        return STG_E_INSUFFICIENTMEMORY;
    default:
        return STG_E_WRITEFAULT;
    }
}

// Reads one storage's elements from libgsf into the node.
HRESULT ReadNode(GsfInfile* pInfile, CStgNode& node, int nDepth, size_t nFileSize) {
    if (nDepth > kMaxDepth)
        return STG_E_DOCFILECORRUPT;
    BYTE abClsid[16];
    if (GSF_IS_INFILE_MSOLE(pInfile) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(pInfile), abClsid))
        node.clsid = AfxGuidFromBytes(abClsid);
    int nChildren = gsf_infile_num_children(pInfile);
    for (int i = 0; i < nChildren; ++i) {
        const char* pszName = gsf_infile_name_by_index(pInfile, i);
        GsfInput* pChild = gsf_infile_child_by_index(pInfile, i);
        if (!pChild || !pszName) {
            if (pChild)
                g_object_unref(pChild);
            return STG_E_DOCFILECORRUPT;
        }
        auto pNode = std::make_shared<CStgNode>();
        pNode->strName = pszName;
        pNode->mtime = node.mtime;
        HRESULT hr = S_OK;
        if (GSF_IS_INFILE(pChild) && gsf_infile_num_children(GSF_INFILE(pChild)) >= 0) {
            pNode->bStorage = true;
            hr = ReadNode(GSF_INFILE(pChild), *pNode, nDepth + 1, nFileSize);
        } else {
            gsf_off_t nSize = gsf_input_size(pChild);
            // A stream is never larger than the file that holds it.
            if (nSize < 0 || static_cast<size_t>(nSize) > nFileSize) {
                hr = STG_E_DOCFILECORRUPT;
            } else {
                pNode->data.resize(static_cast<size_t>(nSize));
                size_t nDone = 0;
                while (nDone < pNode->data.size()) {
                    size_t nChunk = std::min<size_t>(pNode->data.size() - nDone, 65536);
                    if (!gsf_input_read(pChild, nChunk, pNode->data.data() + nDone)) {
                        hr = STG_E_DOCFILECORRUPT;
                        break;
                    }
                    nDone += nChunk;
                }
            }
        }
        g_object_unref(pChild);
        if (FAILED(hr))
            return hr;
        node.children.push_back(pNode);
    }
    return S_OK;
}

// libgsf's complaints about damaged files go to the trace channel: the caller gets an error code.
void RouteGsfMessages() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        for (const char* pszDomain : {"libgsf", "libgsf:msole"}) {
            g_log_set_handler(
                pszDomain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                [](const gchar* pszLogDomain, GLogLevelFlags, const gchar* pszMessage, gpointer) {
                    TRACE("%s: %s\n", pszLogDomain, pszMessage);
                },
                nullptr);
        }
    });
}

// Reads a whole compound file into a tree.
HRESULT ReadDocfile(const std::string& strHost, PNode& pRoot) {
    RouteGsfMessages();
    int fd = ::open(strHost.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int nErrno = errno;
        if (nErrno == ENOENT) {
            std::error_code ec;
            bool bFolder = std::filesystem::is_directory(std::filesystem::path(strHost).parent_path(), ec);
            return bFolder ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
        }
        return ErrnoToResult(nErrno);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return STG_E_ACCESSDENIED;
    }
    std::vector<BYTE> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    BYTE abBuf[65536];
    for (;;) {
        ssize_t n = ::read(fd, abBuf, sizeof(abBuf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return STG_E_READFAULT;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), abBuf, abBuf + n);
    }
    ::close(fd);

    if (bytes.size() < 512 || std::memcmp(bytes.data(), kSignature, sizeof(kSignature)) != 0)
        return STG_E_FILEALREADYEXISTS; // a file, but not a compound file

    GsfInput* pInput = gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    GError* pError = nullptr;
    GsfInfile* pInfile = pInput ? gsf_infile_msole_new(pInput, &pError) : nullptr;
    if (pInput)
        g_object_unref(pInput);
    if (!pInfile) {
        if (pError) {
            TRACE("Compound file %s cannot be read: %s\n", strHost.c_str(), pError->message);
            g_error_free(pError);
        }
        return STG_E_DOCFILECORRUPT;
    }
    auto pNode = std::make_shared<CStgNode>();
    pNode->bStorage = true;
    pNode->mtime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    HRESULT hr = ReadNode(pInfile, *pNode, 0, bytes.size());
    g_object_unref(pInfile);
    if (SUCCEEDED(hr))
        pRoot = pNode;
    return hr;
}

bool WriteNode(GsfOutfile* pOutfile, const CStgNode& node) {
    BYTE abClsid[16];
    AfxGuidToBytes(node.clsid, abClsid);
    bool bOk = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(pOutfile), abClsid);
    for (const PNode& pChild : node.children) {
        GsfOutput* pOut = gsf_outfile_new_child(pOutfile, pChild->strName.c_str(), pChild->bStorage);
        if (!pOut)
            return false;
        if (pChild->bStorage)
            bOk = WriteNode(GSF_OUTFILE(pOut), *pChild) && bOk;
        else if (!pChild->data.empty())
            bOk = gsf_output_write(pOut, pChild->data.size(), pChild->data.data()) && bOk;
        bOk = gsf_output_close(pOut) && bOk;
        g_object_unref(pOut);
    }
    return bOk;
}

// The tree as the bytes of a compound file.
bool EncodeDocfile(const CStgNode& root, std::vector<BYTE>& bytes) {
    GsfOutput* pSink = gsf_output_memory_new();
    GsfOutfile* pOutfile = gsf_outfile_msole_new(pSink);
    bool bOk = pOutfile && WriteNode(pOutfile, root);
    if (pOutfile) {
        bOk = gsf_output_close(GSF_OUTPUT(pOutfile)) && bOk;
        g_object_unref(pOutfile);
    }
    if (!gsf_output_is_closed(pSink))
        gsf_output_close(pSink);
    if (bOk) {
        const guint8* pb = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(pSink));
        gsf_off_t nSize = gsf_output_size(pSink);
        if (pb && nSize > 0)
            bytes.assign(pb, pb + nSize);
        else
            bOk = false;
    }
    g_object_unref(pSink);
    return bOk;
}

// Writes the file beside the target and renames it over the target once it is complete on disk.
HRESULT WriteDocfile(const CStgNode& root, const std::string& strHost) {
    std::vector<BYTE> bytes;
    if (!EncodeDocfile(root, bytes))
        return STG_E_CANTSAVE;

    std::filesystem::path target(strHost);
    std::string strFolder = target.parent_path().string();
    if (strFolder.empty())
        strFolder = ".";
    struct stat stTarget;
    bool bTargetExists = ::stat(strHost.c_str(), &stTarget) == 0;

    std::random_device rd;
    std::string strTemp;
    int fd = -1;
    for (int nTry = 0; nTry < 100 && fd < 0; ++nTry) {
        char szSuffix[16];
        std::snprintf(szSuffix, sizeof(szSuffix), ".%08x", static_cast<unsigned>(rd()));
        strTemp = strFolder + "/.~" + target.filename().string() + szSuffix;
        fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return ErrnoToResult(errno);
    }
    if (fd < 0)
        return STG_E_WRITEFAULT;

    int nErrno = 0;
    size_t nDone = 0;
    while (nDone < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + nDone, bytes.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            nErrno = n < 0 ? errno : ENOSPC;
            break;
        }
        nDone += static_cast<size_t>(n);
    }
    if (!nErrno && bTargetExists)
        fchmod(fd, stTarget.st_mode & 07777);
    if (!nErrno && fsync(fd) != 0 && errno != EINVAL)
        nErrno = errno;
    if (::close(fd) != 0 && !nErrno && errno != EINTR)
        nErrno = errno;
    if (!nErrno && ::rename(strTemp.c_str(), strHost.c_str()) != 0)
        nErrno = errno;
    if (nErrno) {
        ::unlink(strTemp.c_str());
        return ErrnoToResult(nErrno);
    }
    return S_OK;
}

// The file behind a root storage and the lock that stands for its share mode.
struct CDocfile {
    std::string strHost; // empty for a storage in memory only
    CString strPath;     // Windows form
    std::unique_ptr<CFile> pLock;
    bool bWritten = false; // the file at strHost holds a version of this storage

    // Holds the share mode on the file now at the path; FALSE when another holder refuses it.
    BOOL Lock(DWORD grfMode) {
        pLock.reset();
        auto pFile = std::make_unique<CFile>();
        CFileException e;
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
    ~CStreamImpl() override;

    ULONG m_cRef = 1;
    CStorageImpl* m_pParent; // a reference is held, so the tree outlives the stream
    PNode m_pNode;
    DWORD m_grfMode;
    PChanges m_pChanges;
    size_t m_nPosition = 0;
};

class CStorageImpl final : public IStorage {
public:
    // A root storage over a file (or memory only, when pFile has no path).
    CStorageImpl(PNode pNode, DWORD grfMode, std::unique_ptr<CDocfile> pFile, bool bCreated)
        : m_pParent(nullptr), m_grfMode(grfMode), m_pFile(std::move(pFile)),
          m_pChanges(std::make_shared<CChangeCount>()) {
        SetUp(std::move(pNode));
        // A created file is written even when nothing was put into it.
        m_nWrittenChanges = bCreated ? static_cast<ULONGLONG>(-1) : 0;
    }
    // An element of a parent storage.
    CStorageImpl(CStorageImpl* pParent, PNode pNode, DWORD grfMode)
        : m_pParent(pParent), m_grfMode(grfMode), m_pChanges(pParent->m_pChanges) {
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
    DWORD m_grfMode;
    std::unique_ptr<CDocfile> m_pFile;
    PChanges m_pChanges;
    ULONGLONG m_nWrittenChanges = 0;
};

CStreamImpl::CStreamImpl(CStorageImpl* pParent, PNode pNode, DWORD grfMode, PChanges pChanges)
    : m_pParent(pParent), m_pNode(std::move(pNode)), m_grfMode(grfMode), m_pChanges(std::move(pChanges)) {
    m_pParent->AddRef();
}

CStreamImpl::~CStreamImpl() {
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
    if (m_nPosition + cb > kMaxStreamSize)
        return STG_E_MEDIUMFULL;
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
    m_pNode->data.resize(static_cast<size_t>(libNewSize.QuadPart));
    m_pNode->mtime = Now();
    ++m_pChanges->nChanges;
    return S_OK;
}

HRESULT CStreamImpl::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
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

ULONG CStorageImpl::Release() {
    ULONG cRef = --m_cRef;
    if (cRef != 0)
        return cRef;
    // A direct root with changes (or never written since it was created) goes to its file now.
    if (!m_pParent && !IsTransacted() && IsWritable() && m_pChanges->nChanges != m_nWrittenChanges) {
        HRESULT hr = WriteRoot();
        if (FAILED(hr))
            TRACE("Warning: compound file %s not written on release: %08X\n",
                  m_pFile ? m_pFile->strPath.GetString() : "", static_cast<unsigned>(hr));
    }
    delete this;
    return 0;
}

HRESULT CStorageImpl::WriteRoot() {
    if (!m_pFile || m_pFile->strHost.empty()) {
        m_nWrittenChanges = m_pChanges->nChanges;
        return S_OK;
    }
    ULONGLONG nChanges = m_pChanges->nChanges;
    HRESULT hr = WriteDocfile(*m_pNode, m_pFile->strHost);
    if (FAILED(hr))
        return hr;
    m_nWrittenChanges = nChanges;
    m_pFile->bWritten = true;
    // The rename put a new file in place; the share mode is held on that one from now on.
    m_pFile->Lock(m_grfMode);
    return S_OK;
}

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
    if (::IsWritable(grfMode) && !IsWritable())
        return STG_E_ACCESSDENIED;
    PNode pNode = m_pNode->Find(pwcsName);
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
    if (pOther && pOther != pNode)
        return STG_E_FILEALREADYEXISTS;
    pNode->strName = pwcsNewName;
    Changed();
    return S_OK;
}

HRESULT CStorageImpl::Commit(DWORD) {
    if (!IsWritable())
        return STG_E_ACCESSDENIED;
    if (!m_pParent)
        return WriteRoot();
    if (IsTransacted()) {
        // The parent gets a copy, so this storage may go on changing its own.
        PNode pCopy = m_pNode->Clone();
        m_pBase->clsid = pCopy->clsid;
        m_pBase->children = std::move(pCopy->children);
        m_pBase->mtime = Now();
        ++m_pChanges->nChanges;
    }
    return S_OK;
}

HRESULT CStorageImpl::Revert() {
    if (!IsTransacted())
        return S_OK;
    if (!m_pParent) {
        // The root goes back to its file as it was last read or written.
        if (m_pFile && !m_pFile->strHost.empty() && m_pFile->bWritten) {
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
    if (!IsWritable(grfMode))
        return STG_E_INVALIDFLAG;
    auto pFile = std::make_unique<CDocfile>();
    if (pwcsName) {
        if (!ResolvePath(pwcsName, *pFile))
            return STG_E_PATHNOTFOUND;
        struct stat st;
        if (::stat(pFile->strHost.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return STG_E_ACCESSDENIED;
            if (!(grfMode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            if (!pFile->Lock(grfMode))
                return STG_E_SHAREVIOLATION;
        } else {
            std::error_code ec;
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
    if (::stat(pFile->strHost.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !pFile->Lock(grfMode))
        return STG_E_SHAREVIOLATION;
    PNode pRoot;
    HRESULT hr = ReadDocfile(pFile->strHost, pRoot);
    if (FAILED(hr))
        return hr;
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
    HRESULT hr = pStg->Stat(&stat, STATFLAG_NONAME);
    *pclsid = SUCCEEDED(hr) ? stat.clsid : CLSID_NULL;
    return hr;
}
