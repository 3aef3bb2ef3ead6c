// A small document, view, frame and application for the document/view tests.
#pragma once

#include "platform/classlib/Archive.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/docview/WinApp.h"

#include <string>
#include <vector>

namespace docview_test {

enum {
    IDR_NOTE = 128,
    ID_VIEW_ONLY = 33001,
    ID_DOC_ONLY,
    ID_FRAME_ONLY,
    ID_APP_ONLY,
    ID_DOC_AND_FRAME, // the document comes before the frame
    ID_VIEW_AND_DOC,  // the view comes before the document
};

// Every handler appends "<who>:<what>".
std::vector<std::string>& Log();
// Documents alive now.
int& LiveDocuments();
// Registers string IDR_NOTE, the template's document strings, once.
void RegisterNoteStrings();

// A text and a number, stored as an archive string and a DWORD.
class CMemoDoc : public CDocument {
    DECLARE_DYNCREATE(CMemoDoc)

public:
    CMemoDoc();
    ~CMemoDoc() override;
    void Serialize(CArchive& ar) override;
    void DeleteContents() override;

    CString m_strText;
    DWORD m_dwNumber = 0;
    BOOL m_bFailWhileStoring = FALSE; // throws an archive exception after writing the text

protected:
    afx_msg void OnDocOnly();
    afx_msg void OnDocAndFrame();
    afx_msg void OnViewAndDoc();
    DECLARE_MESSAGE_MAP()
};

class CMemoView : public CView {
    DECLARE_DYNCREATE(CMemoView)

public:
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    CMemoDoc* GetDocument() const { return static_cast<CMemoDoc*>(m_pDocument); }

    int m_nInitialUpdates = 0;
    int m_nUpdates = 0;
    int m_nDraws = 0;

protected:
    afx_msg void OnViewOnly();
    afx_msg void OnViewAndDoc();
    DECLARE_MESSAGE_MAP()
};

class CMemoFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMemoFrame)

protected:
    afx_msg void OnFrameOnly();
    afx_msg void OnDocAndFrame();
    DECLARE_MESSAGE_MAP()
};

// The save prompt answers from a script instead of showing a file dialog.
class CMemoApp : public CWinApp {
public:
    CMemoApp() : CWinApp("note") {}
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate) override;

    // The next prompt's answer: empty for Cancel.
    CString m_strPromptAnswer;
    std::vector<CString> m_prompts; // the proposals the prompts got
    std::vector<UINT> m_promptTitles;

protected:
    afx_msg void OnAppOnly();
    DECLARE_MESSAGE_MAP()
};

} // namespace docview_test
