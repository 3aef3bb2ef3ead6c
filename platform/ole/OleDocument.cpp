// COleDocument: documents in compound files.
#include "platform/ole/OleDocument.h"

#include "platform/classlib/Archive.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/StdIds.h"
#include "platform/kernel/Trace.h"
#include "platform/ole/OleClientItem.h"
#include "platform/ole/OleStreamFile.h"

#include <algorithm>
#include <cstdint>

namespace {

const char g_szContents[] = "Contents";

// One reference to a storage, released on every way out.
class CStorageRef {
public:
    CStorageRef() = default;
    ~CStorageRef() {
        if (m_p)
            m_p->Release();
    }
    CStorageRef(const CStorageRef&) = delete;
    CStorageRef& operator=(const CStorageRef&) = delete;
    IStorage** operator&() { return &m_p; }
    IStorage* Get() const { return m_p; }

private:
    IStorage* m_p = nullptr;
};

} // namespace

IMPLEMENT_DYNAMIC(COleDocument, CDocument)

COleDocument::COleDocument() = default;

COleDocument::~COleDocument() {
    DeleteItems();
}

void COleDocument::DeleteItems() {
    // Each item leaves the list as it is deleted.
    while (!m_items.empty()) {
        COleClientItem* pItem = m_items.back();
        delete pItem;
        if (!m_items.empty() && m_items.back() == pItem)
            m_items.pop_back();
    }
}

void COleDocument::DeleteContents() {
    DeleteItems();
    CDocument::DeleteContents();
}

void COleDocument::AddItem(COleClientItem* pItem) {
    if (pItem && std::find(m_items.begin(), m_items.end(), pItem) == m_items.end())
        m_items.push_back(pItem);
}

void COleDocument::RemoveItem(COleClientItem* pItem) {
    m_items.erase(std::remove(m_items.begin(), m_items.end(), pItem), m_items.end());
}

// A position is the index of the next item plus one.
POSITION COleDocument::GetStartPosition() const {
    return m_items.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

COleClientItem* COleDocument::GetNextClientItem(POSITION& pos) const {
    const size_t nIndex = reinterpret_cast<uintptr_t>(pos) - 1;
    if (!pos || nIndex >= m_items.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = nIndex + 1 < m_items.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(nIndex + 2))
                                      : nullptr;
    return m_items[nIndex];
}

void COleDocument::EnableCompoundFile(BOOL bEnable) {
    m_bCompoundFile = bEnable;
}

void COleDocument::UpdateModifiedFlag() {}

CLSID COleDocument::GetStorageClassID() const {
    return CLSID_NULL;
}

void COleDocument::LoadFromStorage(LPSTORAGE lpStorage) {
    COleStreamFile file;
    CFileException error;
    if (!file.OpenStream(lpStorage, g_szContents, CFile::modeRead | CFile::shareExclusive, &error)) {
        // A compound file without the document's stream is some other program's file.
        if (error.m_lOsError == STG_E_FILENOTFOUND)
            AfxThrowArchiveException(CArchiveException::badSchema, m_strPathName);
        throw error;
    }
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    ar.Close();
    file.Close();
}

void COleDocument::SaveToStorage(LPSTORAGE lpStorage) {
    HRESULT hr = WriteClassStg(lpStorage, GetStorageClassID());
    if (FAILED(hr))
        COleStreamFile::ThrowResult(hr, m_strPathName);
    COleStreamFile file;
    CFileException error;
    if (!file.CreateStream(lpStorage, g_szContents,
                           CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate, &error))
        throw error;
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    ar.Close();
    file.Close();
}

BOOL COleDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    if (!m_bCompoundFile)
        return CDocument::OnOpenDocument(lpszPathName);
    DeleteContents();
    SetModifiedFlag(TRUE); // a failed read leaves a document that is not the file
    try {
        CStorageRef storage;
        HRESULT hr = StgOpenStorage(
            lpszPathName, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED, nullptr, 0, &storage);
        // A file that is there but holds no compound file is not a document of this kind; the other
        // results are the file's own trouble (missing, locked, unreadable).
        if (hr == STG_E_FILEALREADYEXISTS || hr == STG_E_INVALIDHEADER || hr == STG_E_DOCFILECORRUPT)
            AfxThrowArchiveException(CArchiveException::badSchema, lpszPathName);
        if (FAILED(hr))
            COleStreamFile::ThrowResult(hr, lpszPathName);
        LoadFromStorage(storage.Get());
    } catch (CException& e) {
        ReportSaveLoadException(lpszPathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL COleDocument::OnSaveDocument(LPCTSTR lpszPathName) {
    if (!m_bCompoundFile)
        return CDocument::OnSaveDocument(lpszPathName);
    try {
        CStorageRef storage;
        HRESULT hr = StgCreateDocfile(
            lpszPathName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &storage);
        if (FAILED(hr))
            COleStreamFile::ThrowResult(hr, lpszPathName);
        SaveToStorage(storage.Get());
        // Nothing reaches the file before this commit, so a failure above keeps the old one.
        hr = storage.Get()->Commit(STGC_ONLYIFCURRENT);
        if (FAILED(hr))
            COleStreamFile::ThrowResult(hr, lpszPathName);
    } catch (CException& e) {
        ReportSaveLoadException(lpszPathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}
