// The tests' QApplication and a bounded event pump.
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>

QApplication* EnsureQtTestApp() {
    if (auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return pApp;
    // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
    // while the application is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int s_argc = 1;
    static char s_name[] = "orvanta-tests";
    static char* s_argv[] = {s_name, nullptr};
    auto* pApp = new QApplication(s_argc, s_argv);
    pApp->setQuitOnLastWindowClosed(false);
    return pApp;
}

bool PumpUntil(const std::function<bool()>& pred, int nTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        // One last check counts a condition that came true just at the deadline.
        if (timer.elapsed() >= nTimeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
