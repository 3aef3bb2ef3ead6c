// Compound files on disk through libgsf: a whole file read into a tree of elements, and a tree written
// beside the target and renamed over it.
#include "platform/ole/Storage_p.h"

#include "platform/kernel/Trace.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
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

using namespace orvstg;

// Loads a compound file into a tree of CStgNode and saves such a tree back. ReadDocfile takes the
// file's bytes into memory, checks the signature and lets ReadNode descend through libgsf's view
// of them. WriteDocfile goes the other way: EncodeDocfile has WriteNode build the complete image
// in memory, and only then is the disk touched. No tree is kept here between calls; the one
// lasting effect is the process-wide log handler. libgsf objects are released by hand, so each
// early return has to drop the references it still holds.
FILETIME orvstg::FileTimeFromUnix(time_t t, long nNanoseconds) {
    // 100-nanosecond steps since 1601.
    ULONGLONG n = (static_cast<ULONGLONG>(t) + 11644473600ULL) * 10000000ULL +
                  static_cast<ULONGLONG>(nNanoseconds / 100);
    // The low half comes first in FILETIME. The POSIX epoch (0, 0) gives 116444736000000000, or
    // 0x019DB1DED53E8000, stored as 0xD53E8000 and 0x019DB1DE.
    return {static_cast<DWORD>(n), static_cast<DWORD>(n >> 32)};
}

FILETIME orvstg::Now() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

HRESULT orvstg::ErrnoToResult(int nErrno) {
    switch (nErrno) {
    case ENOENT:
    case ENOTDIR:
        return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    // Renaming a file over a folder fails with EISDIR, so saving onto a folder gives the same
    // result as ReadDocfile gives for opening one.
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

namespace {

// Storages nested deeper than this are taken for a damaged file.
const int kMaxDepth = 64;

// Reads one storage's elements from libgsf into the node.
HRESULT ReadNode(GsfInfile* pInfile, CStgNode& node, int nDepth, size_t nFileSize) {
    // The root is depth 0, so depth 64 is still read and 65 is refused. This bounds the recursion
    // whatever the file's directory claims.
    if (nDepth > kMaxDepth)
        return STG_E_DOCFILECORRUPT;
    BYTE abClsid[16];
    // If libgsf gives no class id, the node keeps its GUID_NULL default.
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
        // Set before the recursion below, because children copy it in turn: the file's
        // modification time, put on the root by ReadDocfile, thus reaches every element.
        pNode->mtime = node.mtime;
        HRESULT hr = S_OK;
        // libgsf answers a negative count for a stream and 0 for an empty storage, so the test
        // must be >= 0 or empty storages would turn into streams.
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
                // Reads in pieces of at most 64 KB: a stream of 150000 bytes takes 65536, 65536
                // and 18928. An empty stream skips the loop and stays valid.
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
        // Released before the result is looked at, so a failed child does not leak.
        g_object_unref(pChild);
        if (FAILED(hr))
            return hr;
        node.children.push_back(pNode);
    }
    return S_OK;
}

// libgsf's complaints about damaged files go to the trace channel: the caller gets an error code.
void RouteGsfMessages() {
    // The handlers belong to the whole process and g_log_set_handler adds one per call, so they
    // are installed once however many files are read.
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

// Returns false if anything failed, but goes on after a failed write or close so that the children
// are still closed and released. For that reason the calls stand to the left of "&& bOk": the
// other way round, an earlier failure would skip them.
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
        // Closing the root is what completes the compound file in the sink, so the bytes can be
        // fetched only after this, and a failure here counts as a failed encoding.
        bOk = gsf_output_close(GSF_OUTPUT(pOutfile)) && bOk;
        g_object_unref(pOutfile);
    }
    if (!gsf_output_is_closed(pSink))
        gsf_output_close(pSink);
    if (bOk) {
        // The buffer belongs to the sink, hence the copy into bytes before the sink is released.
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

} // namespace

// pRoot is assigned only on success; after a failure the caller's tree is unchanged and the partly
// read one is dropped.
HRESULT orvstg::ReadDocfile(const std::string& strHost, PNode& pRoot) {
    RouteGsfMessages();
    int fd = ::open(strHost.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int nErrno = errno;
        // Handled here because ErrnoToResult knows only STG_E_PATHNOTFOUND for ENOENT: a missing
        // file in an existing folder must give STG_E_FILENOTFOUND.
        if (nErrno == ENOENT) {
            std::error_code ec;
            bool bFolder = std::filesystem::is_directory(std::filesystem::path(strHost).parent_path(), ec);
            return bFolder ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
        }
        return ErrnoToResult(nErrno);
    }
    struct stat st;
    // open with O_RDONLY succeeds on a folder, so it has to be refused here.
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

    // FALSE leaves the buffer in our ownership and libgsf reads from it in place, so bytes must
    // stay alive and unresized until pInfile is released.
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

HRESULT orvstg::WriteDocfile(const CStgNode& root, const std::string& strHost) {
    std::vector<BYTE> bytes;
    if (!EncodeDocfile(root, bytes))
        return STG_E_CANTSAVE;

    std::filesystem::path target(strHost);
    std::string strFolder = target.parent_path().string();
    // A bare name such as "a.doc" has no parent path; its temporary file becomes "./.~a.doc." plus
    // eight hex digits.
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
        // O_EXCL refuses a name already in use, and only that case draws another suffix, up to 100
        // times. The file sits in the target's folder because rename cannot cross file systems.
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
            // A write that returns 0 sets no errno; taking it as a full disk ends the loop with
            // STG_E_MEDIUMFULL.
            nErrno = n < 0 ? errno : ENOSPC;
            break;
        }
        nDone += static_cast<size_t>(n);
    }
    // The renamed file replaces the old one along with its mode, so the old permission bits are
    // carried over first. A new file keeps 0666 less the umask.
    if (!nErrno && bTargetExists)
        fchmod(fd, stTarget.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. EINVAL means that the file does not support syncing and is let pass.
    if (!nErrno && fsync(fd) != 0 && errno != EINVAL)
        nErrno = errno;
    // close comes first in the condition so that it runs after an earlier error too, while nErrno
    // keeps the first error.
    if (::close(fd) != 0 && !nErrno && errno != EINTR)
        nErrno = errno;
    if (!nErrno && ::rename(strTemp.c_str(), strHost.c_str()) != 0)
        nErrno = errno;
    // Reached with an error from any step after the temporary file was opened, including the
    // rename itself; the target still has its old contents.
    if (nErrno) {
        ::unlink(strTemp.c_str());
        return ErrnoToResult(nErrno);
    }
    return S_OK;
}
