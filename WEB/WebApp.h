// CWebApp: the web browser's application object.
#pragma once

#include "framework/OleBase/OleBaseApp.h"

class CWebDoc;

class CWebApp : public COleBaseApp {
public:
    CWebApp();

    BOOL InitInstance() override;
    // At idle the document deletes the web objects that ended themselves.
    BOOL OnIdle(LONG lCount) override;
    void GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons) override;
    void CreateDefaultToolBars() override;

    // The folder of the disk cache below the home folder, created at start: "<home>\Application
    // Extensions\Web", and its "\Cache" folder when that one could be made.
    static void CreateWebFolders();
    // The cache settings of a first run; nothing is touched once "Cache Mode" exists.
    void WriteFirstRunSettings();
    // The start text the "Starting Method" names; empty when nothing opens at start.
    CString GetStartText();
    // Steps 7 to 10 of the start: the URL box, then the start page, the command-line document or the
    // command-line URL. FALSE when the command-line URL is invalid (after its message).
    BOOL OpenStartPage(CWebDoc* pDoc);

    // The About box, modally.
    afx_msg void OnAppAbout();

protected:
    DECLARE_MESSAGE_MAP()
};
