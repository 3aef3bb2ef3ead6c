// The standard controls "BUTTON", "EDIT", "STATIC", "LISTBOX" and "COMBOBOX" on Qt widgets, with their
// messages and notifications.
#include "platform/dialog/DialogManager.h"

#include "platform/gdi/GdiData.h"

#include "platform/qtbase/QtText.h"
#include "platform/user/Icon.h"
#include "platform/user/WindowTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include <algorithm>
#include <cstring>

using namespace orvwin;

namespace {

// Raw bytes of an item's text, so that list texts come back exactly as they were given.
constexpr int kRawRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
const char* const kReady = "orvanta.ready";
const char* const kQuiet = "orvanta.quiet";
const char* const kLimit = "orvanta.limit";

DWORD StyleOf(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    return pRecord ? pRecord->dwStyle : 0;
}

// Sends a notification to the parent as WM_COMMAND, only once the control exists and never for a change
// the program made itself.
void Notify(QWidget* pWidget, WORD nCode) {
    if (!pWidget->property(kReady).toBool() || pWidget->property(kQuiet).toInt() > 0)
        return;
    HWND hCtl = HwndFromWidget(pWidget);
    HWND hParent = hCtl ? GetParent(hCtl) : nullptr;
    if (!hParent)
        return;
    SendMessage(hParent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hCtl), nCode), reinterpret_cast<LPARAM>(hCtl));
}

// Marks a change made by the program, so that it sends no notification.
class CQuiet {
public:
    explicit CQuiet(QWidget* pWidget) : m_pWidget(pWidget) {
        m_pWidget->setProperty(kQuiet, m_pWidget->property(kQuiet).toInt() + 1);
    }
    ~CQuiet() {
        if (m_pWidget)
            m_pWidget->setProperty(kQuiet, m_pWidget->property(kQuiet).toInt() - 1);
    }
    CQuiet(const CQuiet&) = delete;
    CQuiet& operator=(const CQuiet&) = delete;

private:
    QPointer<QWidget> m_pWidget;
};

LRESULT CopyText(const CString& str, WPARAM cchMax, LPARAM lpBuffer) {
    if (cchMax == 0 || !lpBuffer)
        return 0;
    int nCopy = std::min<int>(str.GetLength(), static_cast<int>(cchMax) - 1);
    std::memcpy(reinterpret_cast<char*>(lpBuffer), str.GetString(), static_cast<size_t>(nCopy));
    reinterpret_cast<char*>(lpBuffer)[nCopy] = '\0';
    return nCopy;
}

// "&x" shows x underlined in a static; "&&" is one "&".
QString WithoutPrefix(const CString& str) {
    CString strOut;
    for (int i = 0; i < str.GetLength(); ++i) {
        if (str[i] == '&' && i + 1 < str.GetLength())
            ++i;
        else if (str[i] == '&')
            continue;
        strOut += str[i];
    }
    return AfxToQString(strOut);
}

// A disabled control takes no mouse input: its parent hears of it through WM_SETCURSOR with
// HTNOWHERE, and the Qt event goes no further. TRUE when the message was such a one.
bool DisabledMouse(HWND hWnd, UINT nMsg, LRESULT* pResult) {
    const bool bMouse = nMsg == WM_MOUSEMOVE || (nMsg >= WM_LBUTTONDOWN && nMsg <= WM_MBUTTONUP);
    if (!bMouse || IsWindowEnabled(hWnd))
        return false;
    if (HWND hParent = GetParent(hWnd))
        SendMessage(hParent, WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(HTNOWHERE, nMsg));
    *pResult = 0;
    return true;
}

// A control's context menu: an edit shows its own, as the edit control does; the others pass it to
// their parent once, and the Qt event goes no further.
bool ContextMenu(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, bool bOwnMenu, LRESULT* pResult) {
    if (nMsg != WM_CONTEXTMENU)
        return false;
    if (bOwnMenu)
        NoteDefaultHandling(hWnd, nMsg);
    else if (HWND hParent = GetParent(hWnd))
        SendMessage(hParent, WM_CONTEXTMENU, wParam, lParam);
    *pResult = 0;
    return true;
}

// --- Buttons ----------------------------------------------------------------------------------------

UINT ButtonType(DWORD dwStyle) {
    return dwStyle & BS_TYPEMASK;
}

bool IsAutoType(UINT nType) {
    return nType == BS_AUTOCHECKBOX || nType == BS_AUTO3STATE || nType == BS_AUTORADIOBUTTON;
}

void UncheckGroupSiblings(HWND hButton) {
    HWND hParent = GetParent(hButton);
    if (!hParent)
        return;
    std::vector<HWND> siblings;
    for (HWND h = GetWindow(hParent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        siblings.push_back(h);
    size_t nPos =
        static_cast<size_t>(std::find(siblings.begin(), siblings.end(), hButton) - siblings.begin());
    if (nPos >= siblings.size())
        return;
    size_t nFirst = nPos;
    while (nFirst > 0 && !(StyleOf(siblings[nFirst]) & WS_GROUP))
        --nFirst;
    size_t nEnd = nPos + 1;
    while (nEnd < siblings.size() && !(StyleOf(siblings[nEnd]) & WS_GROUP))
        ++nEnd;
    for (size_t i = nFirst; i < nEnd; ++i)
        if (i != nPos && ButtonType(StyleOf(siblings[i])) == BS_AUTORADIOBUTTON)
            SendMessage(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
}

// Check boxes and radio buttons change state by themselves only for the auto styles.
class CCheckWidget : public QCheckBox {
public:
    CCheckWidget(QWidget* pParent, bool bAuto) : QCheckBox(pParent), m_bAuto(bAuto) {}

protected:
    void nextCheckState() override {
        if (m_bAuto)
            QCheckBox::nextCheckState();
    }

private:
    bool m_bAuto;
};

class CRadioWidget : public QRadioButton {
public:
    CRadioWidget(QWidget* pParent, bool bAuto) : QRadioButton(pParent), m_bAuto(bAuto) {
        setAutoExclusive(false);
    }

protected:
    void nextCheckState() override {
        if (!m_bAuto)
            return;
        setChecked(true);
        if (HWND hWnd = HwndFromWidget(this))
            UncheckGroupSiblings(hWnd);
    }

private:
    bool m_bAuto;
};

QWidget* MakeButton(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    const UINT nType = ButtonType(dwStyle);
    QAbstractButton* pButton = nullptr;
    switch (nType) {
    case BS_GROUPBOX: {
        auto* pBox = new QGroupBox(pParent);
        pBox->setTitle(AfxToQString(cs.lpszName ? cs.lpszName : ""));
        // Controls inside a group box are its siblings; the box never takes their clicks.
        pBox->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        pBox->setFocusPolicy(Qt::NoFocus);
        return pBox;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* pCheck = new CCheckWidget(pParent, IsAutoType(nType));
        pCheck->setTristate(nType == BS_3STATE || nType == BS_AUTO3STATE);
        pButton = pCheck;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        pButton = new CRadioWidget(pParent, IsAutoType(nType));
        break;
    default: {
        auto* pPush = new QPushButton(pParent);
        pPush->setAutoDefault(false);
        pPush->setDefault(nType == BS_DEFPUSHBUTTON);
        pButton = pPush;
        break;
    }
    }
    pButton->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(pButton, &QAbstractButton::clicked, pButton, [pButton] { Notify(pButton, BN_CLICKED); });
    return pButton;
}

LRESULT ButtonProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, false, &lResult))
        return lResult;
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
    auto* pCheck = qobject_cast<QCheckBox*>(pWidget);
    switch (nMsg) {
    case WM_CREATE:
        if (pWidget)
            pWidget->setProperty(kReady, true);
        return 0;
    case WM_SETTEXT: {
        LRESULT lResult = DefWindowProc(hWnd, nMsg, wParam, lParam);
        if (auto* pBox = qobject_cast<QGroupBox*>(pWidget))
            pBox->setTitle(AfxToQString(reinterpret_cast<LPCSTR>(lParam)));
        return lResult;
    }
    case BM_GETCHECK:
        if (pCheck)
            return pCheck->checkState() == Qt::Checked            ? BST_CHECKED
                   : pCheck->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                  : BST_UNCHECKED;
        return pButton && pButton->isCheckable() && pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!pButton || !pButton->isCheckable())
            return 0;
        CQuiet quiet(pButton);
        if (pCheck)
            pCheck->setCheckState(wParam == BST_CHECKED                                 ? Qt::Checked
                                  : wParam == BST_INDETERMINATE && pCheck->isTristate() ? Qt::PartiallyChecked
                                                                                        : Qt::Unchecked);
        else
            pButton->setChecked(wParam == BST_CHECKED);
        return 0;
    }
    case BM_GETSTATE: {
        LRESULT lState = SendMessage(hWnd, BM_GETCHECK, 0, 0);
        if (pButton && pButton->isDown())
            lState |= 0x0004; // BST_PUSHED
        if (pWidget && pWidget->hasFocus())
            lState |= 0x0008; // BST_FOCUS
        return lState;
    }
    case BM_SETSTATE:
        if (pButton)
            pButton->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE:
        if (PWINDOW pRecord = FindWindowRecord(hWnd)) {
            pRecord->dwStyle = (pRecord->dwStyle & 0xFFFF0000) | (static_cast<DWORD>(wParam) & 0xFFFF);
            if (auto* pPush = qobject_cast<QPushButton*>(pWidget))
                pPush->setDefault(ButtonType(pRecord->dwStyle) == BS_DEFPUSHBUTTON);
        }
        return 0;
    case BM_CLICK:
        if (pButton && pButton->isEnabled())
            pButton->click();
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// --- Edit controls ----------------------------------------------------------------------------------

// The edit control's text with Windows line ends.
CString EditText(QWidget* pWidget) {
    if (auto* pLine = qobject_cast<QLineEdit*>(pWidget))
        return AfxFromQString(pLine->text());
    if (auto* pText = qobject_cast<QPlainTextEdit*>(pWidget)) {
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
        pLine->setMaxLength(std::max(nLimit, static_cast<int>(text.size())));
        pLine->setText(text);
    } else if (auto* pText = qobject_cast<QPlainTextEdit*>(pWidget)) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A multi-line edit does not report text the program sets.
        CQuiet quiet(pText);
        pText->setPlainText(text);
    }
}

QWidget* MakeEdit(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    QWidget* pWidget = nullptr;
    if (dwStyle & ES_MULTILINE) {
        auto* pText = new QPlainTextEdit(pParent);
        pText->setReadOnly((dwStyle & ES_READONLY) != 0);
        pText->setLineWrapMode((dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                         : QPlainTextEdit::WidgetWidth);
        pText->setTabChangesFocus(true);
        QObject::connect(pText, &QPlainTextEdit::textChanged, pText, [pText] {
            const int nLimit = pText->property(kLimit).toInt();
            if (nLimit > 0 && pText->toPlainText().size() > nLimit && pText->property(kQuiet).toInt() == 0) {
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
        if (dwStyle & ES_NUMBER)
            pLine->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pLine));
        QObject::connect(pLine, &QLineEdit::textChanged, pLine, [pLine] { Notify(pLine, EN_CHANGE); });
        pWidget = pLine;
    }
    pWidget->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (cs.lpszName && *cs.lpszName)
        SetEditText(pWidget, cs.lpszName);
    return pWidget;
}

LRESULT EditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, true, &lResult))
        return lResult;
    QWidget* pWidget = WidgetFromHwnd(hWnd);
    auto* pLine = qobject_cast<QLineEdit*>(pWidget);
    auto* pText = qobject_cast<QPlainTextEdit*>(pWidget);
    if (!pLine && !pText)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    switch (nMsg) {
    case WM_CREATE:
        pWidget->setProperty(kReady, true);
        return 0;
    case WM_SETTEXT:
        if (PWINDOW pRecord = FindWindowRecord(hWnd))
            pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        SetEditText(pWidget, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyText(EditText(pWidget), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return EditText(pWidget).GetLength();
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
    case EM_LIMITTEXT: {
        const int nLimit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        if (pLine)
            pLine->setMaxLength(std::max(std::min(nLimit, 32767), static_cast<int>(pLine->text().size())));
        pWidget->setProperty(kLimit, nLimit);
        return 0;
    }
    case EM_GETLIMITTEXT: {
        QVariant v = pWidget->property(kLimit);
        return v.isValid() ? v.toInt() : (pLine ? 30000 : 0x7FFFFFFE);
    }
    case EM_SETSEL: {
        int nStart = static_cast<int>(static_cast<INT_PTR>(wParam));
        int nEnd = static_cast<int>(lParam);
        if (pLine) {
            const int nLen = static_cast<int>(pLine->text().size());
            if (nStart < 0) {
                pLine->deselect();
                return 0;
            }
            if (nEnd < 0 || nEnd > nLen)
                nEnd = nLen;
            nStart = std::min(nStart, nLen);
            if (nStart == nEnd)
                pLine->setCursorPosition(nStart);
            else
                pLine->setSelection(nStart, nEnd - nStart);
        } else {
            QTextCursor cursor = pText->textCursor();
            const int nLen = pText->document()->characterCount() - 1;
            if (nStart < 0) {
                cursor.clearSelection();
            } else {
                if (nEnd < 0 || nEnd > nLen)
                    nEnd = nLen;
                cursor.setPosition(std::min(nStart, nLen));
                cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
            }
            pText->setTextCursor(cursor);
        }
        return 0;
    }
    case EM_GETSEL: {
        int nStart = 0;
        int nEnd = 0;
        if (pLine) {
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
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(nStart);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(nEnd);
        return static_cast<LRESULT>(MAKELONG(std::min(nStart, 0xFFFF), std::min(nEnd, 0xFFFF)));
    }
    case EM_REPLACESEL: {
        QString text = AfxToQString(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        if (pLine) {
            pLine->insert(text);
        } else {
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            pText->insertPlainText(text);
        }
        return 0;
    }
    case EM_SETREADONLY:
        if (pLine)
            pLine->setReadOnly(wParam != 0);
        else
            pText->setReadOnly(wParam != 0);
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

// --- Statics ----------------------------------------------------------------------------------------

void ApplyStaticText(QLabel* pLabel, HWND hWnd, const CString& str) {
    pLabel->setText((StyleOf(hWnd) & SS_NOPREFIX) ? AfxToQString(str) : WithoutPrefix(str));
}

QWidget* MakeStatic(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    auto* pLabel = new QLabel(pParent);
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setFocusPolicy(Qt::NoFocus);
    switch (dwStyle & SS_TYPEMASK) {
    case SS_CENTER:
        pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        pLabel->setWordWrap(true);
        break;
    case SS_RIGHT:
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        pLabel->setWordWrap(true);
        break;
    case SS_LEFT:
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pLabel->setWordWrap(true);
        break;
    case SS_ICON:
    case SS_BITMAP:
        pLabel->setAlignment((dwStyle & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
        break;
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        pLabel->setFrameStyle(QFrame::Box | QFrame::Sunken);
        break;
    default:
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    if (dwStyle & SS_SUNKEN)
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return pLabel;
}

// An icon static shows its icon at the icon's own size and takes that size, whatever size it was
// made with; another handle shows nothing.
void ShowIcon(QLabel* pLabel, HICON hIcon) {
    QImage image;
    if (AfxGetIconImage(hIcon, &image)) {
        pLabel->setPixmap(QPixmap::fromImage(image));
        pLabel->resize(image.size());
    } else {
        pLabel->clear();
    }
}

LRESULT StaticProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, false, &lResult))
        return lResult;
    auto* pLabel = qobject_cast<QLabel*>(WidgetFromHwnd(hWnd));
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pLabel || !pRecord)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    const bool bImage =
        (pRecord->dwStyle & SS_TYPEMASK) == SS_ICON || (pRecord->dwStyle & SS_TYPEMASK) == SS_BITMAP;
    switch (nMsg) {
    case WM_CREATE:
        pLabel->setProperty(kReady, true);
        if (!bImage)
            ApplyStaticText(pLabel, hWnd, pRecord->strText);
        else
            pLabel->clear();
        return 0;
    case WM_SETTEXT:
        pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        if (!bImage)
            ApplyStaticText(pLabel, hWnd, pRecord->strText);
        return TRUE;
    case WM_GETTEXT:
        return CopyText(pRecord->strText, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return pRecord->strText.GetLength();
    case STM_SETICON: {
        LRESULT lOld = static_cast<LRESULT>(pLabel->property("orvanta.icon").toULongLong());
        pLabel->setProperty("orvanta.icon", QVariant::fromValue<qulonglong>(static_cast<qulonglong>(wParam)));
        ShowIcon(pLabel, reinterpret_cast<HICON>(wParam));
        return lOld;
    }
    case STM_GETICON:
        return static_cast<LRESULT>(pLabel->property("orvanta.icon").toULongLong());
    case STM_SETIMAGE: {
        const char* pszName = wParam == IMAGE_ICON ? "orvanta.icon" : "orvanta.bitmap";
        LRESULT lOld = static_cast<LRESULT>(pLabel->property(pszName).toULongLong());
        pLabel->setProperty(pszName, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        if (wParam == IMAGE_ICON)
            ShowIcon(pLabel, reinterpret_cast<HICON>(lParam));
        if (wParam == IMAGE_BITMAP) {
            // The picture as it is now; the caller keeps the bitmap, as it would with the real control.
            std::shared_ptr<CBitmapData> pBitmap = LookupBitmap(reinterpret_cast<HBITMAP>(lParam));
            if (pBitmap)
                pLabel->setPixmap(QPixmap::fromImage(pBitmap->m_image));
            else
                pLabel->clear();
        }
        return lOld;
    }
    case STM_GETIMAGE:
        return static_cast<LRESULT>(
            pLabel->property(wParam == IMAGE_ICON ? "orvanta.icon" : "orvanta.bitmap").toULongLong());
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// --- List and combo boxes ---------------------------------------------------------------------------

QByteArray RawText(LPARAM lParam) {
    return QByteArray(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
}

int CompareNoCase(const QByteArray& a, const QByteArray& b) {
    return CString(a.constData()).CompareNoCase(b.constData());
}

// Where a sorted box puts a new text: after the entries that do not sort after it.
template <class TRawAt> int SortedPosition(int nCount, const QByteArray& raw, TRawAt rawAt) {
    int nPos = 0;
    while (nPos < nCount && CompareNoCase(rawAt(nPos), raw) <= 0)
        ++nPos;
    return nPos;
}

// Prefix or exact search without letter case, starting after nStartAfter and wrapping around.
template <class TRawAt>
int FindText(int nCount, int nStartAfter, const QByteArray& raw, bool bExact, TRawAt rawAt) {
    if (nCount <= 0)
        return -1;
    int nFirst = (nStartAfter < 0 || nStartAfter >= nCount) ? 0 : nStartAfter + 1;
    for (int k = 0; k < nCount; ++k) {
        int i = (nFirst + k) % nCount;
        QByteArray item = rawAt(i);
        if (bExact ? CompareNoCase(item, raw) == 0
                   : (item.size() >= raw.size() && CompareNoCase(item.left(raw.size()), raw) == 0))
            return i;
    }
    return -1;
}

QListWidgetItem* NewListItem(const QByteArray& raw) {
    auto* pItem = new QListWidgetItem(AfxToQString(raw.constData()));
    pItem->setData(kRawRole, raw);
    return pItem;
}

QWidget* MakeListBox(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    auto* pList = new QListWidget(pParent);
    pList->setSelectionMode((dwStyle & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                            : (dwStyle & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                          : QAbstractItemView::SingleSelection);
    pList->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    pList->setFrameShape((dwStyle & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                    : QFrame::NoFrame);
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pList,
                     [pList] { Notify(pList, LBN_SELCHANGE); });
    QObject::connect(pList, &QListWidget::itemDoubleClicked, pList, [pList] { Notify(pList, LBN_DBLCLK); });
    return pList;
}

LRESULT ListBoxProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, false, &lResult))
        return lResult;
    auto* pList = qobject_cast<QListWidget*>(WidgetFromHwnd(hWnd));
    if (!pList)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    const int nCount = pList->count();
    const int nIndex = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto rawAt = [pList](int i) { return pList->item(i)->data(kRawRole).toByteArray(); };
    switch (nMsg) {
    case WM_CREATE:
        pList->setProperty(kReady, true);
        return 0;
    case WM_SETFOCUS:
        Notify(pList, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(pList, LBN_KILLFOCUS);
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        CQuiet quiet(pList);
        QByteArray raw = RawText(lParam);
        int nPos = nCount;
        if (nMsg == LB_ADDSTRING && (StyleOf(hWnd) & LBS_SORT))
            nPos = SortedPosition(nCount, raw, rawAt);
        else if (nMsg == LB_INSERTSTRING && nIndex >= 0) {
            if (nIndex > nCount)
                return LB_ERR;
            nPos = nIndex;
        }
        pList->insertItem(nPos, NewListItem(raw));
        return nPos;
    }
    case LB_DELETESTRING: {
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        CQuiet quiet(pList);
        delete pList->takeItem(nIndex);
        return pList->count();
    }
    case LB_RESETCONTENT: {
        CQuiet quiet(pList);
        pList->clear();
        return 0;
    }
    case LB_GETCOUNT:
        return nCount;
    case LB_SETCURSEL: {
        CQuiet quiet(pList);
        if (nIndex < 0 || nIndex >= nCount) {
            pList->clearSelection();
            pList->setCurrentRow(-1);
            return nIndex == -1 ? 0 : LB_ERR;
        }
        pList->setCurrentRow(nIndex, QItemSelectionModel::ClearAndSelect);
        pList->scrollToItem(pList->item(nIndex));
        return nIndex;
    }
    case LB_GETCURSEL: {
        int nRow = pList->currentRow();
        return nRow >= 0 && pList->item(nRow)->isSelected() ? nRow : LB_ERR;
    }
    case LB_SETSEL: {
        CQuiet quiet(pList);
        int nItem = static_cast<int>(lParam);
        if (nItem == -1) {
            for (int i = 0; i < nCount; ++i)
                pList->item(i)->setSelected(wParam != 0);
            return 0;
        }
        if (nItem < 0 || nItem >= nCount)
            return LB_ERR;
        pList->item(nItem)->setSelected(wParam != 0);
        return 0;
    }
    case LB_GETSEL:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        return pList->item(nIndex)->isSelected() ? 1 : 0;
    case LB_GETSELCOUNT:
        return static_cast<LRESULT>(pList->selectedItems().size());
    case LB_GETTEXT:
        if (nIndex < 0 || nIndex >= nCount || !lParam)
            return LB_ERR;
        std::memcpy(reinterpret_cast<char*>(lParam), rawAt(nIndex).constData(),
                    static_cast<size_t>(rawAt(nIndex).size()) + 1);
        return rawAt(nIndex).size();
    case LB_GETTEXTLEN:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        return rawAt(nIndex).size();
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return FindText(nCount, nIndex, RawText(lParam), nMsg == LB_FINDSTRINGEXACT, rawAt);
    case LB_SELECTSTRING: {
        int nFound = FindText(nCount, nIndex, RawText(lParam), false, rawAt);
        if (nFound >= 0)
            SendMessage(hWnd, LB_SETCURSEL, static_cast<WPARAM>(nFound), 0);
        return nFound;
    }
    case LB_GETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        return static_cast<LRESULT>(pList->item(nIndex)->data(kDataRole).toLongLong());
    case LB_SETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        pList->item(nIndex)->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
        return 0;
    case LB_GETTOPINDEX: {
        QListWidgetItem* pTop = pList->itemAt(0, 0);
        return pTop ? pList->row(pTop) : 0;
    }
    case LB_SETTOPINDEX:
        if (nIndex < 0 || nIndex >= nCount)
            return LB_ERR;
        pList->scrollToItem(pList->item(nIndex), QAbstractItemView::PositionAtTop);
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

QWidget* MakeComboBox(QWidget* pParent, const CREATESTRUCT& cs) {
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    auto* pCombo = new QComboBox(pParent);
    const bool bEditable = (dwStyle & 3) != CBS_DROPDOWNLIST;
    pCombo->setEditable(bEditable);
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    pCombo->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(pCombo, &QComboBox::currentIndexChanged, pCombo,
                     [pCombo] { Notify(pCombo, CBN_SELCHANGE); });
    if (bEditable)
        QObject::connect(pCombo->lineEdit(), &QLineEdit::textEdited, pCombo,
                         [pCombo] { Notify(pCombo, CBN_EDITCHANGE); });
    return pCombo;
}

LRESULT ComboBoxProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (LRESULT lResult = 0; DisabledMouse(hWnd, nMsg, &lResult))
        return lResult;
    if (LRESULT lResult = 0; ContextMenu(hWnd, nMsg, wParam, lParam, false, &lResult))
        return lResult;
    auto* pCombo = qobject_cast<QComboBox*>(WidgetFromHwnd(hWnd));
    if (!pCombo)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    const int nCount = pCombo->count();
    const int nIndex = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto rawAt = [pCombo](int i) { return pCombo->itemData(i, kRawRole).toByteArray(); };
    switch (nMsg) {
    case WM_CREATE: {
        pCombo->setProperty(kReady, true);
        // The template's height includes the drop-down list; the box itself is one line high.
        if ((StyleOf(hWnd) & 3) != CBS_SIMPLE)
            pCombo->resize(pCombo->width(), pCombo->sizeHint().height());
        return 0;
    }
    case WM_SETFOCUS:
        Notify(pCombo, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(pCombo, CBN_KILLFOCUS);
        return 0;
    case WM_SETTEXT: {
        if (PWINDOW pRecord = FindWindowRecord(hWnd))
            pRecord->strText = reinterpret_cast<LPCSTR>(lParam);
        if (!pCombo->isEditable())
            return CB_ERR;
        CQuiet quiet(pCombo);
        pCombo->setEditText(AfxToQString(reinterpret_cast<LPCSTR>(lParam)));
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        CString str;
        if (pCombo->isEditable())
            str = AfxFromQString(pCombo->currentText());
        else if (pCombo->currentIndex() >= 0)
            str = rawAt(pCombo->currentIndex()).constData();
        return nMsg == WM_GETTEXT ? CopyText(str, wParam, lParam) : str.GetLength();
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        CQuiet quiet(pCombo);
        QByteArray raw = RawText(lParam);
        int nPos = nCount;
        if (nMsg == CB_ADDSTRING && (StyleOf(hWnd) & CBS_SORT))
            nPos = SortedPosition(nCount, raw, rawAt);
        else if (nMsg == CB_INSERTSTRING && nIndex >= 0) {
            if (nIndex > nCount)
                return CB_ERR;
            nPos = nIndex;
        }
        const QString edit = pCombo->isEditable() ? pCombo->currentText() : QString();
        const int nCurrent = pCombo->currentIndex();
        pCombo->insertItem(nPos, AfxToQString(raw.constData()));
        pCombo->setItemData(nPos, raw, kRawRole);
        // Adding never selects: a box without a selection keeps none.
        if (nCurrent < 0) {
            pCombo->setCurrentIndex(-1);
            if (pCombo->isEditable())
                pCombo->setEditText(edit);
        }
        return nPos;
    }
    case CB_DELETESTRING: {
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        CQuiet quiet(pCombo);
        pCombo->removeItem(nIndex);
        return pCombo->count();
    }
    case CB_RESETCONTENT: {
        CQuiet quiet(pCombo);
        pCombo->clear();
        if (pCombo->isEditable())
            pCombo->setEditText(QString());
        return CB_OKAY;
    }
    case CB_GETCOUNT:
        return nCount;
    case CB_GETCURSEL:
        return pCombo->currentIndex() >= 0 ? pCombo->currentIndex() : CB_ERR;
    case CB_SETCURSEL: {
        CQuiet quiet(pCombo);
        if (nIndex < 0 || nIndex >= nCount) {
            pCombo->setCurrentIndex(-1);
            if (pCombo->isEditable())
                pCombo->setEditText(QString());
            return CB_ERR;
        }
        pCombo->setCurrentIndex(nIndex);
        return nIndex;
    }
    case CB_GETLBTEXT:
        if (nIndex < 0 || nIndex >= nCount || !lParam)
            return CB_ERR;
        std::memcpy(reinterpret_cast<char*>(lParam), rawAt(nIndex).constData(),
                    static_cast<size_t>(rawAt(nIndex).size()) + 1);
        return rawAt(nIndex).size();
    case CB_GETLBTEXTLEN:
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        return rawAt(nIndex).size();
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return FindText(nCount, nIndex, RawText(lParam), nMsg == CB_FINDSTRINGEXACT, rawAt);
    case CB_SELECTSTRING: {
        int nFound = FindText(nCount, nIndex, RawText(lParam), false, rawAt);
        if (nFound >= 0)
            SendMessage(hWnd, CB_SETCURSEL, static_cast<WPARAM>(nFound), 0);
        return nFound;
    }
    case CB_GETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        return static_cast<LRESULT>(pCombo->itemData(nIndex, kDataRole).toLongLong());
    case CB_SETITEMDATA:
        if (nIndex < 0 || nIndex >= nCount)
            return CB_ERR;
        pCombo->setItemData(nIndex, QVariant::fromValue<qlonglong>(lParam), kDataRole);
        return CB_OKAY;
    case CB_LIMITTEXT:
        if (pCombo->lineEdit())
            pCombo->lineEdit()->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 32767))
                                                    : 32767);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            pCombo->showPopup();
        else
            pCombo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return pCombo->view() && pCombo->view()->isVisible();
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// A child widget that is not hidden explicitly would appear with its parent; a control without
// WS_VISIBLE must stay hidden until ShowWindow.
WIDGETFACTORY HiddenUnlessVisible(QWidget* (*pfnMake)(QWidget*, const CREATESTRUCT&)) {
    return [pfnMake](QWidget* pParent, const CREATESTRUCT& cs) {
        QWidget* pWidget = pfnMake(pParent, cs);
        if (pWidget && (cs.style & WS_CHILD) && !(cs.style & WS_VISIBLE))
            pWidget->hide();
        return pWidget;
    };
}

} // namespace

void AfxRegisterControlClasses() {
    AfxRegisterWidgetClass("BUTTON", HiddenUnlessVisible(&MakeButton), &ButtonProc);
    AfxRegisterWidgetClass("EDIT", HiddenUnlessVisible(&MakeEdit), &EditProc);
    AfxRegisterWidgetClass("STATIC", HiddenUnlessVisible(&MakeStatic), &StaticProc);
    AfxRegisterWidgetClass("LISTBOX", HiddenUnlessVisible(&MakeListBox), &ListBoxProc);
    AfxRegisterWidgetClass("COMBOBOX", HiddenUnlessVisible(&MakeComboBox), &ComboBoxProc);
    AfxRegisterCommonControlClasses();
}
