// The web browser's application in a test: started on a command line, its main frame's document and view
// at hand, and closed again as the program closes it.
#pragma once

#include "WEB/WebApp.h"

#include <memory>
#include <string>

class CWebDoc;
class CWebView;

class CTestWebApp : public CWebApp {
public:
    explicit CTestWebApp(const char* pszCmdLine = "");
    // Both steps of the program's start; FALSE when one fails.
    BOOL Start();
    // The main frame's active document and view once the application has started.
    CWebDoc* GetDoc();
    CWebView* GetView();
    // Destroys the main window, if there is one, and the application.
    static void Close(std::unique_ptr<CTestWebApp>& pApp);

private:
    std::string m_strLine;
};
