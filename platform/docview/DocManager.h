// CDocManager: the application's document templates and the file commands that span them.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;

class CDocManager {
public:
    CDocManager();
    // Deletes the templates.
    virtual ~CDocManager();
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    // Takes ownership of the template.
    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetDocumentCount() const;

    // A new document of the first template.
    virtual void OnFileNew();
    // The open-file prompt, then OpenDocumentFile.
    virtual void OnFileOpen();
    // The open document of that path (letter case ignored), or the file opened with the first template.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    // The file dialog: the open or save prompt with the template's filter. fileName is the proposal and
    // gets the choice; FALSE on Cancel.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templateList;
};
