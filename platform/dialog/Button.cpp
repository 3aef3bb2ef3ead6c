// The standard control "BUTTON": push buttons, check boxes, radio buttons and group boxes.
#include "platform/dialog/Controls_p.h"

#include "platform/qtbase/QtText.h"
#include "platform/user/WindowTable.h"

#include "platform/gdi/GdiData.h"
#include "platform/user/WindowDC.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

using namespace orvctl;
using namespace orvwin;

namespace {

// The type is a number in the low bits and not a set of flags, so the result must be compared for
// equality.
UINT ButtonType(DWORD dwStyle) {
    return dwStyle & BS_TYPEMASK;
}

bool IsAutoType(UINT nType) {
    return nType == BS_AUTOCHECKBOX || nType == BS_AUTO3STATE || nType == BS_AUTORADIOBUTTON;
}

// Gives radio buttons their group by window order: from the nearest WS_GROUP at or before the
// button up to the next one after it. In the find dialog's template Up is item 5 with WS_GROUP,
// Down is 6 and Find Next is 7 with WS_GROUP, so a click on Down gives the range 5 to 6 and clears
// Up.
void UncheckGroupSiblings(HWND hButton) {
    HWND hParent = GetParent(hButton);
    if (!hParent)
        return;
    std::vector<HWND> siblings;
    for (HWND h = GetWindow(hParent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        siblings.push_back(h);
    size_t nPos =
        static_cast<size_t>(std::find(siblings.begin(), siblings.end(), hButton) - siblings.begin());
    // The button is missing from its parent's children, so it has no group to clear.
    if (nPos >= siblings.size())
        return;
    size_t nFirst = nPos;
    // The test begins with the button itself: if it carries WS_GROUP, the group starts there. The
    // search for the end begins one further on, or that same style would end the group at once.
    while (nFirst > 0 && !(StyleOf(siblings[nFirst]) & WS_GROUP))
        --nFirst;
    size_t nEnd = nPos + 1;
    while (nEnd < siblings.size() && !(StyleOf(siblings[nEnd]) & WS_GROUP))
        ++nEnd;
    // Other kinds of control in the group are left alone, and so are plain radio buttons, whose
    // state is the program's business. Setting the check by message is not a click, so the
    // siblings send no BN_CLICKED.
    for (size_t i = nFirst; i < nEnd; ++i)
        if (i != nPos && ButtonType(StyleOf(siblings[i])) == BS_AUTORADIOBUTTON)
            SendMessage(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
}

// Check boxes and radio buttons change state by themselves only for the auto styles.
class CCheckWidget : public QCheckBox {
public:
    CCheckWidget(QWidget* pParent, bool bAuto) : QCheckBox(pParent), m_bAuto(bAuto) {}

protected:
    // Qt calls this on a click. For the plain styles nothing changes here, but the clicked signal
    // still goes out, so the parent gets BN_CLICKED and can set the state itself.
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
        // Qt's own exclusivity would treat the parent's radio buttons as one group and ignore
        // WS_GROUP. It would also refuse to uncheck the checked button, which UncheckGroupSiblings
        // relies on.
        setAutoExclusive(false);
    }

protected:
    void nextCheckState() override {
        if (!m_bAuto)
            return;
        // A click sets the button and never toggles it, so clicking a checked radio button leaves
        // it checked.
        setChecked(true);
        if (HWND hWnd = HwndFromWidget(this))
            UncheckGroupSiblings(hWnd);
    }

private:
    bool m_bAuto;
};

// BS_OWNERDRAW: the parent draws the button on WM_DRAWITEM, with a DC over the button's own paint.
class COwnerDrawWidget : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The base class paints nothing here, so without a parent to ask, the button's face stays
    // undrawn.
    void paintEvent(QPaintEvent*) override {
        const HWND hWnd = HwndFromWidget(this);
        const HWND hParent = hWnd ? GetParent(hWnd) : nullptr;
        if (!hParent)
            return;
        QPainter painter(this);
        CWindowPainterScope scope(hWnd, &painter);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hWnd));
        dis.itemAction = ODA_DRAWENTIRE;
        // The states are independent bits and can add up: a button that is held down and has the
        // focus reports ODS_SELECTED with ODS_FOCUS.
        if (isDown())
            dis.itemState |= ODS_SELECTED;
        if (hasFocus())
            dis.itemState |= ODS_FOCUS;
        if (!isEnabled())
            dis.itemState |= ODS_DISABLED;
        dis.hwndItem = hWnd;
        dis.hDC = CreatePainterDC(&painter);
        dis.rcItem = RECT{0, 0, width(), height()};
        // The structure and the DC live on this paint's stack and painter, so the message must be
        // sent, not posted, and the parent may not keep either.
        SendMessage(hParent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        // The DC draws through the painter, so it is released while the painter still exists.
        if (dis.hDC)
            DeleteDC(dis.hDC);
    }
};

} // namespace

// Chooses the Qt widget from the type at creation. Everything but the group box comes out as a
// QAbstractButton and shares the focus policy and click connection at the end.
QWidget* orvctl::MakeButton(QWidget* pParent, const CREATESTRUCT& cs) {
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
        // Returns early because QGroupBox is no QAbstractButton: it has no clicked signal to
        // connect and takes no focus.
        return pBox;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* pCheck = new CCheckWidget(pParent, IsAutoType(nType));
        // The third state is allowed for the 3-state styles alone; BM_SETCHECK checks this before
        // it accepts BST_INDETERMINATE.
        pCheck->setTristate(nType == BS_3STATE || nType == BS_AUTO3STATE);
        pButton = pCheck;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        pButton = new CRadioWidget(pParent, IsAutoType(nType));
        break;
    case BS_OWNERDRAW: {
        auto* pOwnerDraw = new COwnerDrawWidget(pParent);
        pOwnerDraw->setAutoDefault(false);
        pButton = pOwnerDraw;
        break;
    }
    // Push buttons arrive here, and so does any type not named above. Automatic default is
    // switched off so that Qt does not promote a button by itself; BS_DEFPUSHBUTTON decides.
    default: {
        auto* pPush = new QPushButton(pParent);
        pPush->setAutoDefault(false);
        pPush->setDefault(nType == BS_DEFPUSHBUTTON);
        pButton = pPush;
        break;
    }
    }
    // A button without WS_TABSTOP is skipped by the Tab key but still takes the focus when
    // clicked.
    pButton->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(pButton, &QAbstractButton::clicked, pButton, [pButton] { Notify(pButton, BN_CLICKED); });
    return pButton;
}

// Disabled-mouse and context-menu handling come first and may finish the message. The casts below
// give null for widgets of another kind, a group box for instance, so each case tests its pointer.
LRESULT orvctl::ButtonProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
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
        // The default handling comes first and gives the result. A group box shows its text
        // through Qt's title, which has to be set as well.
        LRESULT lResult = DefWindowProc(hWnd, nMsg, wParam, lParam);
        if (auto* pBox = qobject_cast<QGroupBox*>(pWidget))
            pBox->setTitle(AfxToQString(reinterpret_cast<LPCSTR>(lParam)));
        return lResult;
    }
    case BM_GETCHECK:
        // Check boxes are asked for their full state, since isChecked would report a partly
        // checked box as checked.
        if (pCheck)
            return pCheck->checkState() == Qt::Checked            ? BST_CHECKED
                   : pCheck->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                  : BST_UNCHECKED;
        return pButton && pButton->isCheckable() && pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!pButton || !pButton->isCheckable())
            return 0;
        CQuiet quiet(pButton);
        // BST_INDETERMINATE on a box without a third state falls through to unchecked.
        if (pCheck)
            pCheck->setCheckState(wParam == BST_CHECKED                                 ? Qt::Checked
                                  : wParam == BST_INDETERMINATE && pCheck->isTristate() ? Qt::PartiallyChecked
                                                                                        : Qt::Unchecked);
        else
            pButton->setChecked(wParam == BST_CHECKED);
        return 0;
    }
    // The check state fills the low bits and the others are added: a checked button with the focus
    // gives 1 | 8 = 9.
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
            // Replaces the low word, which holds the button's own styles, and keeps the window
            // styles above it: 0x50010000 with wParam 1 becomes 0x50010001. The widget is not made
            // anew, so on screen just the default mark of a push button follows.
            pRecord->dwStyle = (pRecord->dwStyle & 0xFFFF0000) | (static_cast<DWORD>(wParam) & 0xFFFF);
            if (auto* pPush = qobject_cast<QPushButton*>(pWidget))
                pPush->setDefault(ButtonType(pRecord->dwStyle) == BS_DEFPUSHBUTTON);
        }
        return 0;
    case BM_CLICK:
        // Goes through Qt's click, so check boxes and radio buttons change state and the parent
        // gets BN_CLICKED as from the mouse. A disabled button ignores the message.
        if (pButton && pButton->isEnabled())
            pButton->click();
        return 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}
