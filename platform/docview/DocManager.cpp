// CDocManager: the templates of the application, File New and File Open, and the file-name prompts.
#include "platform/docview/DocManager.h"

#include "platform/commdlg/FileDialog.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Trace.h"
#include "platform/user/MessageBox.h"

namespace {

// The template's filter pair in the file dialog's "name|pattern|" form, with its extension.
CString FilterOf(CDocTemplate* pTemplate, CString* pstrDefExt) {
    // An extension must start with a dot, or the template adds nothing to the filter. With the
    // name "Text" and the extension ".txt" the result is "Text|*.txt|"; without a name it is
    // "*.txt|*.txt|".
    CString strName, strExt;
    if (!pTemplate || !pTemplate->GetDocString(strExt, CDocTemplate::filterExt) || strExt.IsEmpty() ||
        strExt[0] != '.')
        return CString();
    if (!pTemplate->GetDocString(strName, CDocTemplate::filterName) || strName.IsEmpty())
        strName = "*" + strExt;
    // Only an empty default is filled, so across several templates the first usable one decides
    // it. Mid(1) drops the dot: ".txt" gives "txt".
    if (pstrDefExt && pstrDefExt->IsEmpty())
        *pstrDefExt = strExt.Mid(1);
    return strName + "|*" + strExt + "|";
}

bool EndsWithNoCase(const CString& strText, const CString& strEnd) {
    int nLength = strEnd.GetLength();
    // An empty ending never matches, so a template without an extension is not taken for every
    // file. The length test comes before Right, so a shorter text simply fails.
    return nLength > 0 && strText.GetLength() >= nLength && strText.Right(nLength).CompareNoCase(strEnd) == 0;
}

} // namespace

CDocManager::CDocManager() = default;
CDocManager::~CDocManager() = default;

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
    if (!pTemplate)
        return;
    // The list holds templates through smart pointers that own them; entering the same pointer
    // twice would delete it twice. The order of adding matters, as the first template serves File
    // New and files of unknown extension.
    for (const auto& pKnown : m_templateList)
        if (pKnown.get() == pTemplate)
            return;
    m_templateList.emplace_back(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const {
    // A POSITION here is the index plus one, so that null can mean the end.
    return m_templateList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
    // A null pos wraps round to a huge index, which is harmless because the next test rejects it
    // before use. With two templates, positions run 1, 2, null. A position beyond the list yields
    // null and ends the walk.
    size_t nIndex = reinterpret_cast<uintptr_t>(pos) - 1;
    if (!pos || nIndex >= m_templateList.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = nIndex + 1 < m_templateList.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(nIndex + 2))
                                             : nullptr;
    return m_templateList[nIndex].get();
}

int CDocManager::GetDocumentCount() const {
    int nCount = 0;
    for (const auto& pTemplate : m_templateList) {
        POSITION pos = pTemplate->GetFirstDocPosition();
        while (pos)
            if (pTemplate->GetNextDoc(pos))
                ++nCount;
    }
    return nCount;
}

void CDocManager::OnFileNew() {
    if (m_templateList.empty()) {
        TRACE("File New: the application has no document template\n");
        return;
    }
    // The first template added is used without asking the user; the null name requests a new
    // document rather than a file.
    m_templateList.front()->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
    CString strName;
    if (!DoPromptFileName(strName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    // The open goes through the application object when there is one, and directly to this manager
    // otherwise.
    if (CWinApp* pApp = AfxGetApp())
        pApp->OpenDocumentFile(strName);
    else
        OpenDocumentFile(strName);
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName) {
    if (!lpszFileName || !*lpszFileName || m_templateList.empty())
        return nullptr;
    CString strName = lpszFileName;
    CDocTemplate* pChosen = nullptr;
    // One pass does two jobs: it looks for an open document with this path in every template, and
    // remembers the first template whose extension fits. The file is opened only after the loop,
    // since a later template may already hold it. Untitled documents with an empty path cannot
    // match, as strName is not empty.
    for (const auto& pTemplate : m_templateList) {
        POSITION pos = pTemplate->GetFirstDocPosition();
        while (pos) {
            CDocument* pDoc = pTemplate->GetNextDoc(pos);
            if (!pDoc || pDoc->GetPathName().CompareNoCase(strName) != 0)
                continue;
            // Already open: its frame comes forward instead of a second copy.
            POSITION posView = pDoc->GetFirstViewPosition();
            if (CView* pView = posView ? pDoc->GetNextView(posView) : nullptr)
                if (CFrameWnd* pFrame = pView->GetParentFrame())
                    pFrame->ActivateFrame();
            // The open document is returned even when it has no view or frame to bring forward.
            return pDoc;
        }
        CString strExt;
        if (!pChosen && pTemplate->GetDocString(strExt, CDocTemplate::filterExt) &&
            EndsWithNoCase(strName, strExt))
            pChosen = pTemplate.get();
    }
    // No extension matched, so the first template gets the file. With templates ".doc" and ".txt",
    // "A.TXT" goes to the second and "a.xyz" to the first.
    if (!pChosen)
        pChosen = m_templateList.front().get();
    return pChosen->OpenDocumentFile(strName);
}

// fileName is both the name first offered and the result; it is changed only when the user
// confirms. A given pTemplate limits the filter to its own type, while null offers the types of
// all templates.
BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate) {
    CString strFilter, strDefExt;
    if (pTemplate) {
        strFilter = FilterOf(pTemplate, &strDefExt);
    } else {
        for (const auto& pEach : m_templateList)
            strFilter += FilterOf(pEach.get(), &strDefExt);
    }
    // The entry for all files comes last, and its double bar closes the whole filter list.
    strFilter += AfxLoadStdString(AFX_IDS_ALLFILTER) + "|*.*||";
    CWinApp* pApp = AfxGetApp();
    // The overwrite prompt and the hidden read-only box apply whatever the caller passes in
    // lFlags.
    CFileDialog dlgFile(bOpenFileDialog, strDefExt.IsEmpty() ? nullptr : strDefExt.GetString(), fileName,
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | lFlags, strFilter,
                        pApp ? pApp->m_pMainWnd : nullptr);
    CString strTitle = AfxLoadStdString(nIDSTitle);
    // The dialog gets a bare pointer into strTitle, so that string must stay alive and unchanged
    // until DoModal returns.
    dlgFile.m_ofn.lpstrTitle = strTitle.IsEmpty() ? nullptr : strTitle.GetString();
    if (dlgFile.DoModal() != IDOK)
        return FALSE;
    fileName = dlgFile.GetPathName();
    return TRUE;
}

BOOL CDocManager::SaveAllModified() {
    // The first template that refuses stops the walk; documents saved before that stay saved.
    for (const auto& pTemplate : m_templateList)
        if (!pTemplate->SaveAllModified())
            return FALSE;
    return TRUE;
}

// Modified documents are not asked about here, so call SaveAllModified first. The templates stay
// in the list and can open documents again.
void CDocManager::CloseAllDocuments(BOOL bEndSession) {
    for (const auto& pTemplate : m_templateList)
        pTemplate->CloseAllDocuments(bEndSession);
}
