// Message boxes: recorded for tests and the box log, else shown as a modal QMessageBox.
#include "platform/user/MessageBox.h"

#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QtWindow.h"
#include "platform/user/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// One row ties a Win32 answer code to the label of its button and to the role that tells Qt where
// to place it.
struct ButtonText {
    int nAnswer;
    const char* pszText;
    QMessageBox::ButtonRole role;
};

// Every answer GetMessageBoxButtons can produce has a row here. A new button kind needs one too,
// or FindButton would label it OK. The ampersand marks the letter that Qt uses as the keyboard
// shortcut.
const ButtonText kButtons[] = {
    {IDOK, "OK", QMessageBox::AcceptRole},
    {IDCANCEL, "Cancel", QMessageBox::RejectRole},
    {IDABORT, "&Abort", QMessageBox::RejectRole},
    {IDRETRY, "&Retry", QMessageBox::AcceptRole},
    {IDIGNORE, "&Ignore", QMessageBox::AcceptRole},
    {IDYES, "&Yes", QMessageBox::YesRole},
    {IDNO, "&No", QMessageBox::NoRole},
    {IDTRYAGAIN, "&Try Again", QMessageBox::AcceptRole},
    {IDCONTINUE, "&Continue", QMessageBox::AcceptRole},
};

// A plain search by answer code, giving a reference into the static table, so it stays valid after
// the return.
const ButtonText& FindButton(int nAnswer) {
    for (const ButtonText& button : kButtons)
        if (button.nAnswer == nAnswer)
            return button;
    // An unknown code gets the OK row, so the caller needs no null check.
    return kButtons[0];
}

// The real box, on the user-interface thread.
int ShowQtBox(HWND hWnd, const CString& strText, const CString& strCaption, UINT uType) {
    // The owner may be a child control. Its top-level window is taken as the parent, and a handle
    // without a widget leaves the box without one.
    QWidget* pOwner = hWnd != nullptr ? WidgetFromHwnd(hWnd) : nullptr;
    if (pOwner != nullptr)
        pOwner = pOwner->window();
    QMessageBox box(pOwner);
    box.setWindowTitle(AfxToQString(strCaption));
    // Qt would otherwise guess the format and could render text such as "<b>" as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(AfxToQString(strText));
    // The icon is one value within the mask, not a set of flags: 0x30 is the exclamation mark, not
    // hand plus question. A type without a known icon shows none.
    switch (uType & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }

    int answers[3];
    const int nButtons = GetMessageBoxButtons(uType, answers);
    const int nDefault = GetMessageBoxDefaultAnswer(uType);
    // Pairs each button with its answer in display order, because the result of exec() is not a
    // Win32 code when a box has custom buttons.
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int i = 0; i < nButtons; ++i) {
        const ButtonText& text = FindButton(answers[i]);
        QPushButton* pButton = box.addButton(AfxToQString(text.pszText), text.role);
        buttons.emplace_back(pButton, answers[i]);
        // The default is compared by answer, not by position. For MB_YESNO | MB_DEFBUTTON2 the
        // answers are 6 and 7 and the default is 7, so No gets the Enter key.
        if (answers[i] == nDefault)
            box.setDefaultButton(pButton);
    }
    // Escape and the close box answer Cancel where the box has one and OK on a lone OK; elsewhere Qt
    // picks the button (No on Yes/No).
    int nEscape = 0;
    for (const auto& [pButton, nAnswer] : buttons) {
        if (nAnswer == IDCANCEL || (nButtons == 1 && nAnswer == IDOK)) {
            box.setEscapeButton(pButton);
            nEscape = nAnswer;
        }
    }

    // The handle must exist before exec() starts its event loop, so that GetLastActivePopup can
    // find the box while it is open.
    AttachWidget(&box);
    box.exec();
    QAbstractButton* pClicked = box.clickedButton();
    for (const auto& [pButton, nAnswer] : buttons)
        if (pButton == pClicked)
            return nAnswer;
    // Reached when the clicked button is none of those added above. The escape answer comes first;
    // a box without one, such as Abort/Retry/Ignore, gives its default answer.
    return nEscape != 0 ? nEscape : nDefault;
}

} // namespace

// Fills only as many entries as it returns, so the caller must not read past the count. With a
// null pointer the answers go to the local array and just the count is of use. An unknown type
// counts as a lone OK.
int GetMessageBoxButtons(UINT uType, int* pnAnswers) {
    int local[3];
    int* p = pnAnswers != nullptr ? pnAnswers : local;
    switch (uType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        p[0] = IDOK, p[1] = IDCANCEL;
        return 2;
    case MB_ABORTRETRYIGNORE:
        p[0] = IDABORT, p[1] = IDRETRY, p[2] = IDIGNORE;
        return 3;
    case MB_YESNOCANCEL:
        p[0] = IDYES, p[1] = IDNO, p[2] = IDCANCEL;
        return 3;
    case MB_YESNO:
        p[0] = IDYES, p[1] = IDNO;
        return 2;
    case MB_RETRYCANCEL:
        p[0] = IDRETRY, p[1] = IDCANCEL;
        return 2;
    case MB_CANCELTRYCONTINUE:
        p[0] = IDCANCEL, p[1] = IDTRYAGAIN, p[2] = IDCONTINUE;
        return 3;
    default:
        p[0] = IDOK;
        return 1;
    }
}

// The default-button bits hold a zero-based index. MB_RETRYCANCEL | MB_DEFBUTTON2 is 0x105: the
// shift gives 1, which is Cancel. With MB_DEFBUTTON3 the index 2 is not below the count of 2, so
// Retry is the answer.
int GetMessageBoxDefaultAnswer(UINT uType) {
    int answers[3];
    const int nButtons = GetMessageBoxButtons(uType, answers);
    const int nDefault = static_cast<int>((uType & MB_DEFMASK) >> 8);
    return nDefault < nButtons ? answers[nDefault] : answers[0];
}

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    const CString strText(lpText);
    const CString strCaption(lpCaption != nullptr ? lpCaption : "Error");
    // An unattended run never waits for a user, even when its log cannot be written.
    const char* pszLog = std::getenv("ORVANTA_MSGBOX_LOG");
    const bool bLogOn = pszLog != nullptr && *pszLog != '\0';
    // Logging comes before the recorder is asked, so a recorded box reaches the log as well.
    if (bLogOn && !AppendMessageBoxLog(strCaption, strText))
        TRACE("MessageBox: cannot append to \"%s\"\n", pszLog);
    int nAnswer = 0;
    // The recorder goes before the log's default answer, so scripted answers also work in a logged
    // run.
    if (CMessageBoxRecorder::RecordBox(hWnd, strText, strCaption, uType, &nAnswer))
        return nAnswer;
    if (bLogOn)
        return GetMessageBoxDefaultAnswer(uType);

    QCoreApplication* pApp = QCoreApplication::instance();
    // The cast fails both when there is no application object and when it is a console-only
    // QCoreApplication; widgets need a QApplication.
    if (qobject_cast<QApplication*>(pApp) == nullptr) {
        // Nowhere to show it: keep the text visible for whoever reads the program's output.
        std::fprintf(stderr, "%s: %s\n", strCaption.GetString(), strText.GetString());
        TRACE("MessageBox without a user interface: \"%s\"\n", strText.GetString());
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    // A blocking queued call to the caller's own thread would deadlock, so this thread calls
    // directly.
    if (QThread::currentThread() == pApp->thread())
        return ShowQtBox(hWnd, strText, strCaption, uType);
    // A worker thread waits while the user-interface thread shows the box.
    QMetaObject::invokeMethod(
        pApp, [&] { nAnswer = ShowQtBox(hWnd, strText, strCaption, uType); }, Qt::BlockingQueuedConnection);
    // The blocking call returns after the lambda has run, so its references to these locals stay
    // valid and nAnswer is set by now.
    return nAnswer;
}

BOOL MessageBeep(UINT uType) {
    if (CMessageBoxRecorder::RecordBeep(uType))
        return TRUE;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
    return TRUE;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
    // An icon chosen by the caller is kept. Otherwise one is added by button type: MB_YESNO (0x04)
    // becomes 0x24 with the question mark.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
        case MB_ABORTRETRYIGNORE:
        case MB_RETRYCANCEL:
        case MB_CANCELTRYCONTINUE:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    HWND hWndOwner = nullptr;
    // The owner is looked for on the user-interface thread only: another thread's box has none.
    if (CWnd* pMainWnd = AfxIsUIThread() ? AfxGetMainWnd() : nullptr; pMainWnd != nullptr) {
        hWndOwner = pMainWnd->GetSafeHwnd();
        // A hidden main window cannot serve as owner, so the box then has none.
        if (hWndOwner != nullptr && !IsWindowVisible(hWndOwner))
            hWndOwner = nullptr;
        // With a dialog already open, the box belongs to that dialog rather than to the main
        // window beneath it.
        if (hWndOwner != nullptr)
            hWndOwner = GetLastActivePopup(hWndOwner);
    }
    return MessageBox(hWndOwner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    char szPrompt[4096];
    // A missing string does not suppress the box: it is shown with empty text and the caller still
    // gets an answer.
    if (LoadString(GetModuleHandle(nullptr), nIDPrompt, szPrompt, static_cast<int>(sizeof(szPrompt))) <= 0) {
        TRACE("AfxMessageBox: no string %u\n", nIDPrompt);
        szPrompt[0] = '\0';
    }
    // A help id of -1 stands for "same as the prompt" and is replaced by nIDPrompt.
    return AfxMessageBox(szPrompt, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
