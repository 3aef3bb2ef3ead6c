// The standard control "EDIT": one-line and multi-line edits, with their messages and notifications.
#include "platform/dialog/Controls_p.h"

#include "platform/qtbase/QtText.h"
#include "platform/user/WindowTable.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include <algorithm>

using namespace orvctl;
using namespace orvwin;

namespace {

// The name of the widget property that holds the requested limit. An unset property means that no
// limit was ever given, which the readers below treat as a case of its own.
const char* const kLimit = "orvanta.limit";

// The edit control's text with Windows line ends.
CString EditText(QWidget* pWidget) {
    if (auto* pLine = qobject_cast<QLineEdit*>(pWidget))
        return AfxFromQString(pLine->text());
    if (auto* pText = qobject_cast<QPlainTextEdit*>(pWidget)) {
        // Qt separates lines with "\n" alone. The two-line text "a\nb" therefore leaves here as
        // "a\r\nb", 4 characters and not 3, and WM_GETTEXTLENGTH counts it that way.
        QString text = pText->toPlainText();
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return AfxFromQString(text);
    }
    return CString();
}

void SetEditText(QWidget* pWidget, LPCSTR lpsz) {
    QString text = AfxToQString(lpsz ? lpsz : "");
    if (auto* pLine = qobject_cast<QLineEdit*>(pWidget)) {
        // A text longer than the limit is kept, as the edit control keeps it.
        QVariant limit = pLine->property(kLimit);
        const int nLimit = limit.isValid() ? std::min(limit.toInt(), 32767) : 32767;
        // Must come before setText, which would cut the text at the old maximum. With a limit of
        // 10, a text of 25 raises the maximum to 25, and a later text of 4 brings it back to 10.
        pLine->setMaxLength(std::max(nLimit, static_cast<int>(text.size())));
        pLine->setText(text);
    } else if (auto* pText = qobject_cast<QPlainTextEdit*>(pWidget)) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A multi-line edit does not report text the program sets.
        CQuiet quiet(pText);
        pText->setPlainText(text);
    }
}

// The text: WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH and EM_REPLACESEL.
LRESULT OnEditText(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QWidget* pWidget, QLineEdit* pLine,
                   QPlainTextEdit* pText) {
    switch (nMsg) {
    case WM_SETTEXT:
        // The window record gets the text too, but WM_GETTEXT reads the widget, which also has
        // what the user typed since.
        if (PWINDOW pRecord = FindWindowRecord(hWnd))
            pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        SetEditText(pWidget, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyText(EditText(pWidget), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return EditText(pWidget).GetLength();
    case EM_REPLACESEL: {
        QString text = AfxToQString(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        // insert replaces any selected text and keeps to the widget's maximum length and
        // validator, unlike WM_SETTEXT, which makes room for a longer text.
        if (pLine) {
            pLine->insert(text);
        } else {
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            pText->insertPlainText(text);
        }
        return 0;
    }
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// Focus and keys: the focus notifications, and keys that a program sends or posts.
LRESULT OnEditFocusAndKeys(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QWidget* pWidget) {
    switch (nMsg) {
    case WM_SETFOCUS:
        Notify(pWidget, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(pWidget, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // A key that a program sent or posted types as a real one would; a real one Qt handles itself.
        if (!IsDispatchFromQt(hWnd, nMsg) && AfxDeliverKeyToWidget(hWnd, nMsg, wParam))
            return 0;
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The text limit: EM_LIMITTEXT and EM_GETLIMITTEXT.
LRESULT OnEditLimit(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QWidget* pWidget, QLineEdit* pLine) {
    switch (nMsg) {
    case EM_LIMITTEXT: {
        // 0 asks for the largest limit. The minimum is taken in WPARAM, before the cast, so that a
        // huge value cannot turn into a negative int.
        const int nLimit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        // setMaxLength would cut text already in the control, so the maximum never goes below the
        // present length: a limit of 5 on a text of 8 sets 8.
        if (pLine)
            pLine->setMaxLength(std::max(std::min(nLimit, 32767), static_cast<int>(pLine->text().size())));
        // Stores the limit as asked for, not the widened maximum, so that EM_GETLIMITTEXT returns
        // it and SetEditText can go back to it.
        pWidget->setProperty(kLimit, nLimit);
        return 0;
    }
    case EM_GETLIMITTEXT: {
        QVariant v = pWidget->property(kLimit);
        return v.isValid() ? v.toInt() : (pLine ? 30000 : 0x7FFFFFFE);
    }
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The selection: EM_SETSEL and EM_GETSEL.
LRESULT OnEditSelection(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QLineEdit* pLine,
                        QPlainTextEdit* pText) {
    switch (nMsg) {
    case EM_SETSEL: {
        // The cast through the signed INT_PTR keeps a start of -1 negative, which the tests below
        // rely on.
        int nStart = static_cast<int>(static_cast<INT_PTR>(wParam));
        int nEnd = static_cast<int>(lParam);
        if (pLine) {
            const int nLen = static_cast<int>(pLine->text().size());
            if (nStart < 0) {
                pLine->deselect();
                return 0;
            }
            // A negative end means the end of the text: 0 and -1 on "hello" become 0 and 5.
            if (nEnd < 0 || nEnd > nLen)
                nEnd = nLen;
            nStart = std::min(nStart, nLen);
            // An empty range only moves the caret. A start beyond the end gives a negative length,
            // which Qt accepts: 4 and 1 select characters 1 to 3 and leave the caret at 1.
            if (nStart == nEnd)
                pLine->setCursorPosition(nStart);
            else
                pLine->setSelection(nStart, nEnd - nStart);
        } else {
            QTextCursor cursor = pText->textCursor();
            // characterCount includes the document's closing paragraph mark, so "ab" counts 3 and
            // its last valid position is 2.
            const int nLen = pText->document()->characterCount() - 1;
            if (nStart < 0) {
                cursor.clearSelection();
            } else {
                if (nEnd < 0 || nEnd > nLen)
                    nEnd = nLen;
                // The first setPosition moves anchor and caret together; the second moves only the
                // caret, and the text between them becomes the selection.
                cursor.setPosition(std::min(nStart, nLen));
                cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
            }
            // textCursor gave a copy, so the widget changes only when the cursor is handed back.
            pText->setTextCursor(cursor);
        }
        return 0;
    }
    case EM_GETSEL: {
        int nStart = 0;
        int nEnd = 0;
        if (pLine) {
            // Without a selection QLineEdit reports a start of -1, so the caret's position is used
            // for both ends.
            if (pLine->hasSelectedText()) {
                nStart = pLine->selectionStart();
                nEnd = pLine->selectionEnd();
            } else {
                nStart = nEnd = pLine->cursorPosition();
            }
        } else {
            QTextCursor cursor = pText->textCursor();
            nStart = cursor.selectionStart();
            nEnd = cursor.selectionEnd();
        }
        // The two optional pointers receive the full positions. The packed result has 16 bits for
        // each, so 70000 is returned there as 65535.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(nStart);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(nEnd);
        return static_cast<LRESULT>(MAKELONG(std::min(nStart, 0xFFFF), std::min(nEnd, 0xFFFF)));
    }
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// The read-only and modified states and the line count.
LRESULT OnEditState(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, QLineEdit* pLine,
                    QPlainTextEdit* pText) {
    switch (nMsg) {
    case EM_SETREADONLY:
        if (pLine)
            pLine->setReadOnly(wParam != 0);
        else
            pText->setReadOnly(wParam != 0);
        // Keeps the style bit in step with the widget, so that code reading the window's style
        // sees the present state and not the one at creation.
        if (PWINDOW pRecord = FindWindowRecord(hWnd))
            pRecord->dwStyle = wParam ? (pRecord->dwStyle | ES_READONLY) : (pRecord->dwStyle & ~ES_READONLY);
        return TRUE;
    case EM_GETMODIFY:
        return pLine ? pLine->isModified() : pText->document()->isModified();
    case EM_SETMODIFY:
        if (pLine)
            pLine->setModified(wParam != 0);
        else
            pText->document()->setModified(wParam != 0);
        return 0;
    case EM_GETLINECOUNT:
        return pLine ? 1 : pText->document()->blockCount();
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

} // namespace

// Picks the Qt widget from ES_MULTILINE at creation; the handlers in this file later tell the two
// kinds apart by qobject_cast. The widget belongs to pParent, when there is one, and Qt deletes it
// with that parent.
QWidget* orvctl::MakeEdit(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    QWidget* pWidget = nullptr;
    if (dwStyle & ES_MULTILINE) {
        auto* pText = new QPlainTextEdit(pParent);
        pText->setReadOnly((dwStyle & ES_READONLY) != 0);
        // Either horizontal scrolling style turns wrapping off; otherwise lines wrap at the
        // widget's width.
        pText->setLineWrapMode((dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                         : QPlainTextEdit::WidgetWidth);
        pText->setTabChangesFocus(true);
        QObject::connect(pText, &QPlainTextEdit::textChanged, pText, [pText] {
            const int nLimit = pText->property(kLimit).toInt();
            // An unset limit reads as 0 and is passed over. A nonzero kQuiet lets through a text
            // set by SetEditText, which may be longer than the limit.
            if (nLimit > 0 && pText->toPlainText().size() > nLimit && pText->property(kQuiet).toInt() == 0) {
                // undo changes the text and so enters this handler again. While quiet, that inner
                // run skips the limit test and cannot undo a further step.
                CQuiet quiet(pText);
                pText->undo();
                Notify(pText, EN_MAXTEXT);
                return;
            }
            Notify(pText, EN_CHANGE);
        });
        pWidget = pText;
    } else {
        auto* pLine = new QLineEdit(pParent);
        pLine->setFrame((dwStyle & WS_BORDER) != 0 || (cs.dwExStyle & WS_EX_CLIENTEDGE) != 0);
        pLine->setReadOnly((dwStyle & ES_READONLY) != 0);
        if (dwStyle & ES_PASSWORD)
            pLine->setEchoMode(QLineEdit::Password);
        if (dwStyle & ES_CENTER)
            pLine->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        else if (dwStyle & ES_RIGHT)
            pLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The pattern also matches an empty text, so the user can clear the field; a minus sign or
        // a decimal point cannot be typed.
        if (dwStyle & ES_NUMBER)
            pLine->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pLine));
        // textChanged fires for text set by the program as well as for typing, so WM_SETTEXT on a
        // one-line edit gets here too, without the CQuiet used for a multi-line one.
        QObject::connect(pLine, &QLineEdit::textChanged, pLine, [pLine] { Notify(pLine, EN_CHANGE); });
        pWidget = pLine;
    }
    // Without WS_TABSTOP the control still takes the focus from a click, but the Tab key passes it
    // by.
    pWidget->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (cs.lpszName && *cs.lpszName)
        SetEditText(pWidget, cs.lpszName);
    return pWidget;
}

// The shared mouse and context-menu handling goes first and may finish the message. The rest is
// sorted by subject to the handlers above, and what none of them takes goes to DefWindowProc.
LRESULT orvctl::EditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, true, &lResult))
        return lResult;
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    auto* pLine = qobject_cast<QLineEdit*>(pWidget);
    auto* pText = qobject_cast<QPlainTextEdit*>(pWidget);
    // The handlers rely on this test: when pLine is null they use pText without checking it.
    if (!pLine && !pText)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    switch (nMsg) {
    case WM_CREATE:
        // MakeEdit does not set this property, so a widget counts as ready only once WM_CREATE has
        // arrived.
        pWidget->setProperty(kReady, true);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_REPLACESEL:
        return OnEditText(hWnd, nMsg, wParam, lParam, pWidget, pLine, pText);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return OnEditFocusAndKeys(hWnd, nMsg, wParam, lParam, pWidget);
    case EM_LIMITTEXT:
    case EM_GETLIMITTEXT:
        return OnEditLimit(hWnd, nMsg, wParam, lParam, pWidget, pLine);
    case EM_SETSEL:
    case EM_GETSEL:
        return OnEditSelection(hWnd, nMsg, wParam, lParam, pLine, pText);
    case EM_SETREADONLY:
    case EM_GETMODIFY:
    case EM_SETMODIFY:
    case EM_GETLINECOUNT:
        return OnEditState(hWnd, nMsg, wParam, lParam, pLine, pText);
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}
