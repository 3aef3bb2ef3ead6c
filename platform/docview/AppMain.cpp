// AfxWinMain: the program entry's life cycle of the application object on a QApplication.
#include "platform/docview/WinApp.h"

#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/user/Wnd.h"

#include <QApplication>

#include <memory>

int AfxWinMain(int argc, char** argv) {
    CWinApp* pApp = AfxGetApp();
    if (!pApp) {
        TRACE("AfxWinMain: no application object\n");
        return -1;
    }
    // QApplication keeps a reference to the count: it lives as long as this call.
    int nArgc = argc;
    std::unique_ptr<QApplication> pQtApp;
    if (!QCoreApplication::instance())
        pQtApp = std::make_unique<QApplication>(nArgc, argv);
    // The program ends when its main window does, not when Qt sees no window left.
    if (auto* pGuiApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        pGuiApp->setQuitOnLastWindowClosed(false);

    pApp->m_strCmdLine = AfxBuildCommandLine(argc, argv);
    pApp->m_lpCmdLine = pApp->m_strCmdLine.str().data();
    pApp->m_hInstance = GetModuleHandle(nullptr);
    char szPath[MAX_PATH * 4];
    if (GetModuleFileName(nullptr, szPath, sizeof szPath) > 0)
        pApp->SetExecutablePath(szPath);

    int nReturnCode = -1;
    if (!pApp->InitApplication()) {
        TRACE("AfxWinMain: InitApplication failed\n");
    } else if (!pApp->InitInstance()) {
        if (pApp->m_pMainWnd) {
            TRACE("AfxWinMain: destroying the main window of a failed InitInstance\n");
            pApp->m_pMainWnd->DestroyWindow();
        }
        nReturnCode = pApp->ExitInstance();
    } else {
        nReturnCode = pApp->Run();
    }
    // Widgets of destroyed windows are deleted before the QApplication goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return nReturnCode;
}
