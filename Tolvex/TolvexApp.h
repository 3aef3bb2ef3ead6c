// CTolvexApp: the gopher client's application object: the URL patterns it registers, the document
// template, the command line, the tool bars and the About box.
#pragma once

#include "framework/OleBase/OleBaseApp.h"

class CTolvexApp : public COleBaseApp {
public:
    CTolvexApp();

    BOOL InitInstance() override;
    void GetToolBarInfo(UINT& nBitmapID, const UINT*& pButtons, int& nButtons) override;
    void CreateDefaultToolBars() override;

    // The About box, modally.
    afx_msg void OnAppAbout();

protected:
    DECLARE_MESSAGE_MAP()
};
