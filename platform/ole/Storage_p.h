// The compound files behind structured storage (internal to platform/ole): the tree of elements that a
// storage works on, and its reading from and writing to a file through libgsf.
#pragma once

#include "platform/classlib/String.h"
#include "platform/ole/Storage.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace orvstg {

// The first bytes of every compound file.
inline constexpr BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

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

// 100-nanosecond steps since 1601 from a POSIX time.
FILETIME FileTimeFromUnix(time_t t, long nNanoseconds);
// The time now as a file time.
FILETIME Now();
// The storage error for an errno value of a file call.
HRESULT ErrnoToResult(int nErrno);

// Reads a whole compound file into a tree.
HRESULT ReadDocfile(const std::string& strHost, PNode& pRoot);
// Writes the file beside the target and renames it over the target once it is complete on disk, so a
// failed write leaves the target as it was.
HRESULT WriteDocfile(const CStgNode& root, const std::string& strHost);

} // namespace orvstg
