// Tool bars on QToolBar: buttons are actions that carry their command id and send it to the owner frame.
#include "platform/suitelibs/ToolBar.h"

#include "platform/classlib/StdIds.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/QtWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <cstring>
#include <mutex>

namespace {

// Keeps a QToolBar and the list m_buttons in step, one QAction for each button or separator, in
// the same order. Create comes first, because buttons need the widget and the tool-tip filter it
// makes; the image table must be set before the buttons that use it, since the icon is chosen when
// a button is added. A click travels from the action to the owner frame as WM_COMMAND. In the
// other direction, OnUpdateCmdUI lets the command target set each action's enabled and checked
// state. Tool tips are asked of the owner by WM_NOTIFY, using the command id stored on the action
// under this property name.
const char* const kCommandProperty = "orvCommand";

// A tool-tip request from Qt becomes the class library's TTN_NEEDTEXT to the owner frame, whose
// handler (through CToolBarArray::GetToolTipText) supplies the text; the bar's own tip is the fallback.
class CToolTipFilter : public QObject {
public:
    // Being a child of the bar, the filter is deleted together with it.
    CToolTipFilter(QToolBar* pBar, HWND hWndBar, HWND hWndOwner, CToolBar* pToolBar)
        : QObject(pBar), m_pBar(pBar), m_hWndBar(hWndBar), m_hWndOwner(hWndOwner), m_pToolBar(pToolBar) {}

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::ToolTip)
            return false;
        auto* pButton = qobject_cast<QToolButton*>(pObject);
        QAction* pAction = pButton != nullptr ? pButton->defaultAction() : nullptr;
        // Returning false leaves the event to Qt. The window check comes before any use of
        // m_pToolBar, which is valid only while the bar's window exists.
        if (pAction == nullptr || !IsWindow(m_hWndBar))
            return false;
        const UINT nID = pAction->property(kCommandProperty).toUInt();
        TOOLTIPTEXT ttt{};
        ttt.hdr.hwndFrom = m_hWndBar;
        ttt.hdr.idFrom = nID;
        ttt.hdr.code = TTN_NEEDTEXT;
        // Points at the zeroed buffer, so a handler may either fill szText or set lpszText to a
        // string of its own; if it does neither, the text reads as empty.
        ttt.lpszText = ttt.szText;
        SendMessage(m_hWndOwner, WM_NOTIFY, nID, reinterpret_cast<LPARAM>(&ttt));
        CString strTip = ttt.lpszText != nullptr ? CString(ttt.lpszText) : CString();
        // An id that is no longer on the bar gives index -1, for which GetButtonTip returns an
        // empty string.
        if (strTip.IsEmpty())
            strTip = m_pToolBar->GetButtonTip(m_pToolBar->CommandToIndex(nID));
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (strTip.IsEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(pHelp->globalPos(), AfxToQString(strTip), pButton);
        // Handled even when there is no text; otherwise Qt would go on to show the action's
        // default tip.
        return true;
    }

private:
    QToolBar* m_pBar;
    HWND m_hWndBar;
    HWND m_hWndOwner;
    CToolBar* m_pToolBar; // lives as long as the bar's window
};

void RegisterToolBarClass() {
    static std::once_flag s_once;
    // The class is registered once per process, however many bars are created; the inner function
    // runs for each new bar.
    std::call_once(s_once, [] {
        AfxRegisterWidgetClass(ORV_TOOLBAR_CLASS, [](QWidget* pParent, const CREATESTRUCT&) -> QWidget* {
            auto* pBar = new QToolBar(pParent);
            pBar->setIconSize(QSize(16, 16));
            pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
            return pBar;
        });
    });
}

// The class library's standard commands get the style's pictures; the others a tile of their own.
QIcon StandardIcon(UINT nID) {
    QStyle* pStyle = QApplication::style();
    if (pStyle == nullptr)
        return QIcon();
    switch (nID) {
    case ID_FILE_NEW:
        return pStyle->standardIcon(QStyle::SP_FileIcon);
    case ID_FILE_OPEN:
        return pStyle->standardIcon(QStyle::SP_DialogOpenButton);
    case ID_FILE_SAVE:
        return pStyle->standardIcon(QStyle::SP_DialogSaveButton);
    case ID_CONTEXT_HELP:
        return pStyle->standardIcon(QStyle::SP_TitleBarContextHelpButton);
    default:
        return QIcon();
    }
}

// Draws a rounded tile whose hue comes from the id, so a command keeps its colour between runs: id
// 100 gives 4700 % 360 = 20, and id 101 gives 67. The letter is the first one of the text, in
// upper case; without text it is the id's last digit, 7 for id 57.
QIcon GeneratedIcon(UINT nID, const CString& strTip) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(static_cast<int>((nID * 47U) % 360U), 150, 190));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QString strLetter = AfxToQString(strTip).trimmed().left(1).toUpper();
    if (strLetter.isEmpty())
        strLetter = QString::number(nID % 10);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, strLetter);
    return QIcon(pixmap);
}

// Cuts one square tile from a horizontal strip whose height is the tile's side. In a strip 64 wide
// and 16 high, image 3 starts at x = 48, while image 4 would need a width of 80 and gives a null
// icon. A null icon makes AppendButton try its next source.
QIcon BitmapIcon(UINT nBitmapID, int nImage) {
    if (nBitmapID == 0 || nImage < 0)
        return QIcon();
    const QPixmap strip(QString(":/bitmaps/%1.png").arg(nBitmapID));
    const int nSide = strip.height();
    if (strip.isNull() || nSide <= 0 || (nImage + 1) * nSide > strip.width())
        return QIcon();
    return QIcon(strip.copy(nImage * nSide, 0, nSide, nSide));
}

// The class library's command-button state for one button.
class CToolCmdUI : public CCmdUI {
public:
    explicit CToolCmdUI(QAction* pAction) : m_pAction(pAction) {}
    void Enable(BOOL bOn) override {
        // Records that a handler has set the state, which in MFC's scheme keeps DoUpdate from
        // disabling the button for want of a command handler.
        m_bEnableChanged = TRUE;
        m_pAction->setEnabled(bOn != FALSE);
    }
    void SetCheck(int nCheck) override {
        // Qt ignores setChecked(true) on an action that is not checkable, so this comes first.
        // Once checkable, an action stays so; one that was never checked remains a plain button.
        // Any nonzero value, including the indeterminate 2, shows as checked.
        m_pAction->setCheckable(nCheck != 0 || m_pAction->isCheckable());
        m_pAction->setChecked(nCheck != 0);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR) override {}

private:
    QAction* m_pAction;
};

} // namespace

// The tip is the second line of the command's string: "Open a document\nOpen" gives "Open". A
// string without a line break has no tip, and anything after a second break is dropped.
CString AfxCommandToolTip(UINT nID) {
    if (nID == 0)
        return CString();
    char szText[512];
    if (LoadString(GetModuleHandle(nullptr), nID, szText, static_cast<int>(sizeof(szText))) <= 0)
        return CString();
    const char* pszTip = std::strchr(szText, '\n');
    return pszTip != nullptr ? CString(pszTip + 1).SpanExcluding("\n") : CString();
}

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() {
    // The actions' handlers know only window handles, but the tool-tip filter knows this object.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CToolBar::Create(CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, LPCSTR lpszTitle, UINT nID,
                      DWORD dwStyle) {
    RegisterToolBarClass();
    if (!CreateBar(ORV_TOOLBAR_CLASS, pDockFrame, pOwnerFrame, lpszTitle, dwStyle & ~WS_VISIBLE, nID))
        return FALSE;
    QToolBar* pBar = GetToolBarWidget();
    pBar->setWindowTitle(AfxToQString(lpszTitle));
    // Made after the window, whose handle it keeps, and before any button, because AppendButton
    // installs it on each new button.
    m_pToolTipFilter = new CToolTipFilter(pBar, GetSafeHwnd(), m_pOwnerFrame->GetSafeHwnd(), this);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

QToolBar* CToolBar::GetToolBarWidget() const {
    return qobject_cast<QToolBar*>(GetBarWidget());
}

// Copies the ids; the position of an id is its image's position in the strip. A null pointer or a
// count of zero or less clears the table. Buttons already on the bar keep their icons.
void CToolBar::SetImageTable(UINT nBitmapID, const UINT* pIDs, int nIDs) {
    m_nBitmapID = nBitmapID;
    m_imageIDs.assign(pIDs != nullptr && nIDs > 0 ? pIDs : nullptr,
                      pIDs != nullptr && nIDs > 0 ? pIDs + nIDs : nullptr);
}

// Callers must have checked that the bar's widget exists. Id 0 makes a separator. For a command
// the icon comes from the bitmap strip, then the style, then a generated tile, the first that is
// not null.
void CToolBar::AppendButton(UINT nID, HICON /*hIcon*/, const CString& strLabel, const CString& strTip) {
    if (!AfxAssertUIThread("CToolBar::AppendButton"))
        return;
    QToolBar* pBar = GetToolBarWidget();
    Button button;
    button.nID = nID;
    // Stored as given, even when empty, so that GetButtonTip can tell a tip of the button's own
    // from one in the string table.
    button.strTip = strTip;
    if (nID == 0) {
        button.pAction = pBar->addSeparator();
    } else {
        const CString strShownTip = strTip.IsEmpty() ? AfxCommandToolTip(nID) : strTip;
        QIcon icon;
        // With ids {10, 20, 30}, command 30 takes image 2. If that image cannot be read, the
        // search goes on to a later duplicate of the id.
        for (size_t i = 0; i < m_imageIDs.size() && icon.isNull(); ++i)
            if (m_imageIDs[i] == nID)
                icon = BitmapIcon(m_nBitmapID, static_cast<int>(i));
        if (icon.isNull())
            icon = StandardIcon(nID);
        if (icon.isNull())
            icon = GeneratedIcon(nID, strLabel.IsEmpty() ? strShownTip : strLabel);
        button.pAction = pBar->addAction(icon, AfxToQString(strLabel.IsEmpty() ? strShownTip : strLabel));
        const HWND hWndOwner = m_pOwnerFrame != nullptr ? m_pOwnerFrame->GetSafeHwnd() : nullptr;
        // lParam 0: the command passes the same enabled check as a menu command.
        QObject::connect(button.pAction, &QAction::triggered, button.pAction, [hWndOwner, nID] {
            if (IsWindow(hWndOwner))
                ::SendMessage(hWndOwner, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0);
        });
        // Tool-tip events go to the button's widget, not to the bar, so the filter is installed
        // there.
        if (QWidget* pButton = pBar->widgetForAction(button.pAction); pButton != nullptr && m_pToolTipFilter)
            pButton->installEventFilter(m_pToolTipFilter);
    }
    button.pAction->setProperty(kCommandProperty, nID);
    m_buttons.push_back(button);
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    if (GetToolBarWidget() == nullptr)
        return FALSE;
    // The old buttons go even when the new array is null, which leaves an empty bar.
    ResetButtons(0);
    for (int i = 0; lpIDArray != nullptr && i < nIDCount; ++i)
        AppendButton(lpIDArray[i], nullptr, CString(), CString());
    return TRUE;
}

void CToolBar::ResetButtons(int nFirst) {
    if (nFirst < 0)
        nFirst = 0;
    // Removes from the end, so the remaining indexes stay valid: with five buttons and nFirst 3,
    // index 4 goes and then 3. A negative nFirst removes all.
    while (static_cast<int>(m_buttons.size()) > nFirst)
        DeleteButton(static_cast<int>(m_buttons.size()) - 1);
}

BOOL CToolBar::AddButton(HICON hIcon, UINT nID, LPCSTR lpszText) {
    if (GetToolBarWidget() == nullptr)
        return FALSE;
    const CString strText(lpszText);
    const int nBreak = strText.Find('\n');
    // "Open\nOpen a file" gives the label "Open" and the tip "Open a file"; text without a break
    // serves as both. With "Open\n" the tip is empty and the string table supplies it.
    const CString strLabel = nBreak < 0 ? strText : strText.Left(nBreak);
    const CString strTip = nBreak < 0 ? strText : strText.Mid(nBreak + 1).SpanExcluding("\n");
    AppendButton(nID, hIcon, strLabel, nID != 0 ? strTip : CString());
    m_bAddedButtons = TRUE;
    return TRUE;
}

BOOL CToolBar::DeleteButton(int nIndex) {
    if (!AfxAssertUIThread("CToolBar::DeleteButton"))
        return FALSE;
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    // The pointer must be read before the erase. removeAction only takes the action off the bar,
    // so it is deleted separately below.
    QAction* pAction = m_buttons[static_cast<size_t>(nIndex)].pAction;
    m_buttons.erase(m_buttons.begin() + nIndex);
    if (QToolBar* pBar = GetToolBarWidget())
        pBar->removeAction(pAction);
    delete pAction;
    return TRUE;
}

UINT CToolBar::GetItemID(int nIndex) const {
    // A result of 0 means either a separator or an index out of range.
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].nID : 0;
}

// Finds the first match, so id 0 finds the first separator.
int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)].nID == nIDFind)
            return i;
    return -1;
}

CString CToolBar::GetButtonTip(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return CString();
    const Button& button = m_buttons[static_cast<size_t>(nIndex)];
    return button.strTip.IsEmpty() ? AfxCommandToolTip(button.nID) : button.strTip;
}

BOOL CToolBar::IsButtonEnabled(int nIndex) const {
    if (!AfxAssertUIThread("CToolBar::IsButtonEnabled"))
        return FALSE;
    QAction* pAction = GetButtonAction(nIndex);
    return pAction != nullptr && pAction->isEnabled();
}

int CToolBar::GetButtonCheck(int nIndex) const {
    if (!AfxAssertUIThread("CToolBar::GetButtonCheck"))
        return 0;
    QAction* pAction = GetButtonAction(nIndex);
    return pAction != nullptr && pAction->isChecked() ? 1 : 0;
}

QAction* CToolBar::GetButtonAction(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].pAction : nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    if (!AfxAssertUIThread("CToolBar::OnUpdateCmdUI"))
        return;
    const UINT nCount = static_cast<UINT>(m_buttons.size());
    for (UINT i = 0; i < nCount; ++i) {
        const Button& button = m_buttons[i];
        // Separators have no state to update, but they still count in m_nIndex and m_nIndexMax, so
        // these match the positions in m_buttons.
        if (button.nID == 0)
            continue;
        CToolCmdUI state(button.pAction);
        state.m_nID = button.nID;
        state.m_nIndex = i;
        state.m_nIndexMax = nCount;
        state.m_pOther = this;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
