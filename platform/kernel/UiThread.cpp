// The user-interface thread check.
#include "platform/kernel/UiThread.h"

#include "platform/kernel/Trace.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

// The widget application, if one exists; a QCoreApplication alone makes no widgets.
QCoreApplication* WidgetApplication() {
    QCoreApplication* pApp = QCoreApplication::instance();
    return pApp && pApp->inherits("QApplication") ? pApp : nullptr;
}

} // namespace

BOOL AfxIsUIThread() {
    QCoreApplication* pApp = WidgetApplication();
    return pApp && pApp->thread() == QThread::currentThread();
}

BOOL AfxAssertUIThread(LPCSTR pszWhere) {
    QCoreApplication* pApp = WidgetApplication();
    if (!pApp || pApp->thread() == QThread::currentThread())
        return TRUE;
    const char* pszName = pszWhere ? pszWhere : "A widget function";
    TRACE("%s called off the user-interface thread\n", pszName);
#ifdef ORVANTA_SANITIZE_BUILD
    // The trace channel may be off; the reason for the abort is always written.
    std::fprintf(stderr, "%s called off the user-interface thread\n", pszName);
    std::abort();
#else
    return FALSE;
#endif
}
