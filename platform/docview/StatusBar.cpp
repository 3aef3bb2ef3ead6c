// Status bars on QStatusBar: each pane a sunken frame with a label, all kept as permanent widgets.
#include "platform/docview/StatusBar.h"

#include "platform/kernel/Module.h"
#include "platform/kernel/Trace.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/QtWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

#include <mutex>

namespace {

// Shows a status bar as a QStatusBar whose panes are framed labels, with m_panes holding one entry
// per pane in display order. Create must succeed before SetIndicators, which needs the bar's
// widget and rebuilds the whole row. Later text arrives either as the window text, through
// OnSetText into pane 0, or from update handlers, through CPaneCmdUI. Both ways end in
// SetPaneText, so the stored string and the label stay equal.
void RegisterStatusBarClass() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        AfxRegisterWidgetClass(ORV_STATUSBAR_CLASS, [](QWidget* pParent, const CREATESTRUCT&) -> QWidget* {
            auto* pBar = new QStatusBar(pParent);
            pBar->setSizeGripEnabled(true);
            return pBar;
        });
    });
}

// Pane texts come from the program's string table.
CString IndicatorText(UINT nID) {
    char szText[256];
    // A separator or an id whose string cannot be loaded gives an empty text, so the pane still
    // exists but starts blank.
    if (nID == ID_SEPARATOR ||
        LoadString(GetModuleHandle(nullptr), nID, szText, static_cast<int>(sizeof(szText))) <= 0)
        return CString();
    return CString(szText);
}

// Presents one pane to the update handlers as a command item. It lives for a single pass of
// OnUpdateCmdUI and borrows both pointers.
class CPaneCmdUI : public CCmdUI {
public:
    CPaneCmdUI(CStatusBar* pBar, QLabel* pLabel) : m_pBar(pBar), m_pLabel(pLabel) {}
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        m_pLabel->setEnabled(bOn != FALSE);
    }
    // A label has no check mark, so checked shows as enabled text and unchecked as greyed text.
    void SetCheck(int nCheck) override { m_pLabel->setEnabled(nCheck != 0); }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override { m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }

private:
    CStatusBar* m_pBar;
    QLabel* m_pLabel;
};

} // namespace

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() = default;

CStatusBar::~CStatusBar() {
    // The window goes while this class is still whole, so virtual calls made during the
    // destruction still reach it.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    RegisterStatusBarClass();
    // The cast gives null for a null parent as well as for a window that is no frame, so both are
    // refused here.
    auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (pFrame == nullptr) {
        TRACE("Status bar needs a frame window\n");
        return FALSE;
    }
    return CreateBar(ORV_STATUSBAR_CLASS, pFrame, pFrame, "", dwStyle, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    auto* pBar = qobject_cast<QStatusBar*>(GetBarWidget());
    // A count of 0 is valid even with a null array: it removes the old panes and leaves the bar
    // empty.
    if (pBar == nullptr || nIDCount < 0 || (nIDCount > 0 && lpIDArray == nullptr))
        return FALSE;
    for (Pane& pane : m_panes) {
        // removeWidget only takes the frame off the bar; the delete frees it, together with its
        // label and whatever a derived bar put inside.
        pBar->removeWidget(pane.pFrame);
        delete pane.pFrame;
    }
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.nID = lpIDArray[i];
        pane.strText = IndicatorText(pane.nID);
        auto* pFrame = new QFrame(pBar);
        pFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        auto* pLayout = new QHBoxLayout(pFrame);
        pLayout->setContentsMargins(3, 0, 3, 0);
        pLayout->setSpacing(3);
        pane.pLabel = new QLabel(AfxToQString(pane.strText), pFrame);
        // Plain text keeps a message containing something like <b> from being read as markup.
        pane.pLabel->setTextFormat(Qt::PlainText);
        pLayout->addWidget(pane.pLabel, 1);
        pane.pFrame = pFrame;
        if (i == 0) {
            // With a minimum of 1 a long message is clipped instead of forcing the frame window
            // wider.
            pane.pLabel->setMinimumWidth(1);
            pBar->addPermanentWidget(pFrame, 1);
        } else {
            // A later separator has no text to give it a width, so it gets 80 pixels; other panes
            // are as wide as their contents ask.
            pFrame->setMinimumWidth(pane.nID == ID_SEPARATOR ? 80 : 0);
            pBar->addPermanentWidget(pFrame, 0);
        }
        m_panes.push_back(pane);
    }
    // Runs after the last pane is stored, so an override can call GetPaneLayout for every index.
    OnPanesChanged();
    return TRUE;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    // The 0 for a bad index is also the id of a separator pane, so check the index against
    // GetCount to tell them apart.
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
    // The lowest index wins when an id occurs twice, as separators often do.
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].nID == nIDFind)
            return i;
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
    if (!AfxAssertUIThread("CStatusBar::SetPaneText"))
        return FALSE;
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.strText = lpszNewText;
    pane.pLabel->setText(AfxToQString(pane.strText));
    // setText alone waits for the event loop; repaint shows the text at once, even during long
    // work.
    if (bUpdate)
        pane.pLabel->repaint();
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].strText : CString();
}

QHBoxLayout* CStatusBar::GetPaneLayout(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return qobject_cast<QHBoxLayout*>(m_panes[static_cast<size_t>(nIndex)].pFrame->layout());
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    const UINT nCount = static_cast<UINT>(m_panes.size());
    for (UINT i = 0; i < nCount; ++i) {
        if (m_panes[i].nID == ID_SEPARATOR)
            continue;
        // A fresh state for each pane keeps one pane's enable flag from carrying over to the next.
        CPaneCmdUI state(this, m_panes[i].pLabel);
        state.m_nID = m_panes[i].nID;
        state.m_nIndex = i;
        state.m_nIndexMax = nCount;
        state.m_pOther = this;
        // A pane nobody updates keeps its text: indicators are not commands.
        state.DoUpdate(pTarget, FALSE);
    }
    (void)bDisableIfNoHndler;
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
    // The window text is the message pane's text.
    if (!m_panes.empty())
        SetPaneText(0, reinterpret_cast<LPCSTR>(lParam));
    // The default handling still gets the message, and it is all that happens while there are no
    // panes.
    Default();
    return TRUE;
}
