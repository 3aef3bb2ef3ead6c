// The combo bar: a QLabel and an editable QComboBox on the bar's QToolBar.
#include "platform/suitelibs/ComboBar.h"

#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

// Enter hands the typed text over without adding it to the list (the document refills the list);
// stepping through the closed list with the arrow keys only changes the text. The box completes
// nothing: the text entered is the text typed, and only Enter or a pick from the list enters it.
class CEntryComboBox : public QComboBox {
public:
    // Qt emits activated for the user's choices only, not for setCurrentIndex, so filling the list
    // or calling SetCurSel never runs the callback. The minimum of 40 characters, not the longest
    // URL, sets the box's width.
    CEntryComboBox(QWidget* pParent, CComboBar* pBar) : QComboBox(pParent), m_pBar(pBar) {
        setEditable(true);
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
        setMinimumContentsLength(40);
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QObject::connect(this, &QComboBox::activated, this, [this](int nIndex) {
            if (!m_bKeyStep)
                m_pBar->OnEntered(AfxFromQString(itemText(nIndex)), nIndex);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override {
        switch (pEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const QString strText = currentText();
            // Typed text that equals an entry is reported with that entry's index, the first one
            // among duplicates; other text gives -1.
            const int nIndex = findText(strText, Qt::MatchExactly);
            pEvent->accept();
            // The base class does not get Enter, as its own handling could raise activated for a
            // matching entry and report the text twice. The text is a copy, so a callback that
            // refills the list cannot change it.
            m_pBar->OnEntered(AfxFromQString(strText), nIndex);
            return;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // The base class emits activated from inside this call when a key moves to another
            // entry; the flag makes the constructor's handler ignore it. It has to be cleared
            // afterwards, or later picks from the list would be lost.
            m_bKeyStep = true;
            QComboBox::keyPressEvent(pEvent);
            m_bKeyStep = false;
            return;
        default:
            QComboBox::keyPressEvent(pEvent);
        }
    }

private:
    CComboBar* m_pBar; // the bar lives as long as its widget
    bool m_bKeyStep = false;
};

} // namespace

CComboBar::CComboBar() = default;

CComboBar::~CComboBar() {
    // Destroyed here, while the object is still a whole CComboBar that the box can point to.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CComboBar::Create(CFrameWnd* pDockFrame, CFrameWnd* pOwnerFrame, LPCSTR lpszLabel, LPCSTR lpszSecond,
                       UINT nID, DWORD dwStyle) {
    m_strLabel = lpszLabel;
    m_strSecond = lpszSecond;
    // The base class is asked for a hidden bar; it is shown at the end, once the label and box are
    // on it.
    if (!CToolBar::Create(pDockFrame, pOwnerFrame, lpszSecond, nID, dwStyle & ~WS_VISIBLE))
        return FALSE;
    QToolBar* pBar = GetToolBarWidget();
    auto* pLabel = new QLabel(AfxToQString(m_strLabel), pBar);
    m_pCombo = new CEntryComboBox(pBar, this);
    m_pCombo->setToolTip(AfxToQString(m_strSecond));
    // A QLabel treats "&" as a mnemonic only when it has a buddy; the key then moves the focus to
    // the box.
    pLabel->setBuddy(m_pCombo);
    pLabel->setContentsMargins(4, 0, 4, 0);
    pBar->addWidget(pLabel);
    pBar->addWidget(m_pCombo);
    EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// Replaces the earlier target and member together; a null in either turns the callback off. The
// target is not owned, so it must stay alive until it is replaced here.
void CComboBar::SetCallback(CCmdTarget* pTarget, COMBOENTRYPROC pfnEntered) {
    m_pTarget = pTarget;
    m_pfnEntered = pfnEntered;
}

int CComboBar::OnEntered(const CString& strText, int nIndex) {
    if (m_pTarget == nullptr || m_pfnEntered == nullptr)
        return 0;
    return (m_pTarget->*m_pfnEntered)(strText, nIndex);
}

void CComboBar::ResetContent() {
    if (!AfxAssertUIThread("CComboBar::ResetContent"))
        return;
    if (m_pCombo != nullptr)
        m_pCombo->clear();
}

int CComboBar::AddEntry(LPCSTR lpszURL, LPCSTR lpszTitle) {
    if (!AfxAssertUIThread("CComboBar::AddEntry"))
        return -1;
    if (m_pCombo == nullptr)
        return -1;
    // Adding must not change the text the user is typing.
    const QString strEdit = m_pCombo->currentText();
    m_pCombo->blockSignals(true);
    m_pCombo->addItem(AfxToQString(lpszURL));
    // addItem appends, so the new entry is the last one: with three entries already there, the
    // index is 3.
    const int nIndex = m_pCombo->count() - 1;
    const CString strTitle(lpszTitle);
    if (!strTitle.IsEmpty())
        m_pCombo->setItemData(nIndex, AfxToQString(strTitle), Qt::ToolTipRole);
    m_pCombo->setEditText(strEdit);
    m_pCombo->blockSignals(false);
    return nIndex;
}

int CComboBar::SetCurSel(int nIndex) {
    if (!AfxAssertUIThread("CComboBar::SetCurSel"))
        return -1;
    if (m_pCombo == nullptr || nIndex < -1 || nIndex >= m_pCombo->count())
        return -1;
    m_pCombo->setCurrentIndex(nIndex);
    // Selecting nothing also clears typed text that belongs to no entry.
    if (nIndex == -1)
        m_pCombo->setEditText(QString());
    return nIndex;
}

int CComboBar::GetCurSel() const {
    if (!AfxAssertUIThread("CComboBar::GetCurSel"))
        return -1;
    // Typing does not itself move the current index, so this entry's text can differ from
    // GetEditText.
    return m_pCombo != nullptr ? m_pCombo->currentIndex() : -1;
}

int CComboBar::GetEntryCount() const {
    if (!AfxAssertUIThread("CComboBar::GetEntryCount"))
        return 0;
    return m_pCombo != nullptr ? m_pCombo->count() : 0;
}

CString CComboBar::GetEntryText(int nIndex) const {
    if (!AfxAssertUIThread("CComboBar::GetEntryText"))
        return CString();
    if (m_pCombo == nullptr || nIndex < 0 || nIndex >= m_pCombo->count())
        return CString();
    return AfxFromQString(m_pCombo->itemText(nIndex));
}

// The title is read back from the tool-tip role where AddEntry put it; an entry added without a
// title gives an empty string.
CString CComboBar::GetEntryTitle(int nIndex) const {
    if (!AfxAssertUIThread("CComboBar::GetEntryTitle"))
        return CString();
    if (m_pCombo == nullptr || nIndex < 0 || nIndex >= m_pCombo->count())
        return CString();
    return AfxFromQString(m_pCombo->itemData(nIndex, Qt::ToolTipRole).toString());
}

CString CComboBar::GetEditText() const {
    if (!AfxAssertUIThread("CComboBar::GetEditText"))
        return CString();
    return m_pCombo != nullptr ? AfxFromQString(m_pCombo->currentText()) : CString();
}

void CComboBar::SetEditText(LPCSTR lpszText) {
    if (!AfxAssertUIThread("CComboBar::SetEditText"))
        return;
    if (m_pCombo != nullptr)
        m_pCombo->setEditText(AfxToQString(lpszText));
}

CWnd* CComboBar::SetFocus() {
    if (!AfxAssertUIThread("CComboBar::SetFocus"))
        return nullptr;
    // Read before the focus moves, or the result would no longer be the previous window.
    CWnd* pOld = CWnd::GetFocus();
    if (m_pCombo != nullptr) {
        m_pCombo->setFocus(Qt::ShortcutFocusReason);
        if (QLineEdit* pEdit = m_pCombo->lineEdit())
            pEdit->selectAll();
    }
    return pOld;
}
