// The set of a frame's bars and their state saved in the program's profile.
#include "platform/suitelibs/ToolBarArray.h"

#include "platform/docview/WinApp.h"
#include "platform/kernel/Trace.h"
#include "platform/user/QtWindow.h"

#include <QByteArray>
#include <QMainWindow>
#include <QToolBar>

#include <cstring>

namespace {

// Builds a frame's bars, keeps each beside a record of how to build it again, and stores those
// records with the Qt window layout in the profile. Create comes first, because the Add methods
// return -1 without a parent frame. They all end in AddBar, which gives a bar the object name the
// layout finds it by. Load parses the stored bytes and ApplyState replays the records through the
// same Add methods, into an empty set only; Save goes the other way through GetState. Bar indexes
// are positions in m_bars and hold until Destroy, since bars are appended or removed all together.
const char* const kStateSection = "Settings";
// Passed to both saveState and restoreState. Qt refuses a layout saved under another number, so
// changing it drops stored positions while the bars themselves are still rebuilt.
const int kLayoutVersion = 1;

// Gives null for a null frame, a frame without a window, or a widget that is not a QMainWindow, so
// callers need just one test.
QMainWindow* MainWindowOf(CFrameWnd* pFrame) {
    return pFrame != nullptr ? qobject_cast<QMainWindow*>(WidgetFromHwnd(pFrame->GetSafeHwnd())) : nullptr;
}

} // namespace

CToolBarArray::CToolBarArray() = default;

CToolBarArray::~CToolBarArray() {
    Destroy();
}

// A refused parent leaves the members untouched; on a fresh object m_pParent then stays null and
// the Add methods keep returning -1.
BOOL CToolBarArray::Create(CFrameWnd* pParent, UINT nBitmapID, const UINT* pButtons, int nButtons,
                           CFrameWnd* pOwner) {
    if (MainWindowOf(pParent) == nullptr) {
        TRACE("CToolBarArray::Create needs a frame window\n");
        return FALSE;
    }
    m_pParent = pParent;
    m_pOwner = pOwner;
    m_nBitmapID = nBitmapID;
    m_imageIDs.clear();
    for (int i = 0; pButtons != nullptr && i < nButtons; ++i)
        m_imageIDs.push_back(pButtons[i]);
    return TRUE;
}

// Counts from the bars already stored, so it must run before AddBar: with two bars present the
// next id is AFX_IDW_TOOLBAR + 0x12.
UINT CToolBarArray::NextBarID() const {
    return AFX_IDW_TOOLBAR + 0x10 + static_cast<UINT>(m_bars.size());
}

// Tries the plain name first, then numbered ones from 2: a second main-frame tool bar titled
// "Edit" becomes "Main.ToolBar:Edit#2". kKinds is indexed by the Kind value, so its order must
// follow the enum.
CString CToolBarArray::UniqueName(ToolBarRecord::Kind nKind, const CString& strTitle) const {
    static const char* const kKinds[] = {"ToolBar", "ComboBar", "AniBar"};
    const CString strBase =
        CString(m_pOwner != nullptr ? "InPlace." : "Main.") + kKinds[nKind] + ":" + strTitle;
    CString strName = strBase;
    for (int n = 2;; ++n) {
        bool bTaken = false;
        for (const Entry& entry : m_bars)
            bTaken = bTaken || entry.record.strName == strName;
        if (!bTaken)
            return strName;
        strName.Format("%s#%d", strBase.GetString(), n);
    }
}

int CToolBarArray::AddBar(std::unique_ptr<CToolBar> pBar, ToolBarRecord record) {
    // A combo bar is named after its second text, the other kinds after their title.
    if (record.strName.IsEmpty())
        record.strName = UniqueName(record.nKind, record.nKind == ToolBarRecord::kComboBar ? record.strExtra
                                                                                           : record.strTitle);
    // Qt's saveState and restoreState identify tool bars by object name, so the widget must carry
    // the same name as the record.
    if (QWidget* pWidget = pBar->GetBarWidget())
        pWidget->setObjectName(QString::fromUtf8(record.strName.GetString()));
    m_bars.push_back(Entry{std::move(pBar), std::move(record)});
    return GetCount() - 1;
}

int CToolBarArray::AddToolBar(LPCSTR lpszTitle, const UINT* pIDs, int nIDs) {
    if (m_pParent == nullptr || nIDs < 0 || (nIDs > 0 && pIDs == nullptr))
        return -1;
    auto pBar = std::make_unique<CToolBar>();
    pBar->SetImageTable(m_nBitmapID, m_imageIDs.data(), static_cast<int>(m_imageIDs.size()));
    // On failure the unique_ptr deletes the unfinished bar and m_bars is unchanged, so no index is
    // used up.
    if (!pBar->Create(m_pParent, m_pOwner, lpszTitle, NextBarID()) || !pBar->SetButtons(pIDs, nIDs))
        return -1;
    ToolBarRecord record;
    record.nKind = ToolBarRecord::kToolBar;
    record.strTitle = lpszTitle;
    record.buttons.assign(pIDs, pIDs + nIDs);
    return AddBar(std::move(pBar), std::move(record));
}

int CToolBarArray::AddAniBar(const ANIRESID* pAniIDs, LPCSTR lpszTitle) {
    if (m_pParent == nullptr || m_pAniBar != nullptr)
        return -1;
    auto pBar = std::make_unique<CAniBar>();
    if (!pBar->Create(m_pParent, m_pOwner, pAniIDs, lpszTitle, NextBarID()))
        return -1;
    ToolBarRecord record;
    record.nKind = ToolBarRecord::kAniBar;
    record.strTitle = lpszTitle;
    record.animations = pBar->GetAnimations();
    // The plain pointer is taken before ownership moves into m_bars; the bar object itself stays
    // at the same address.
    m_pAniBar = pBar.get();
    return AddBar(std::move(pBar), std::move(record));
}

int CToolBarArray::AddComboBar(LPCSTR lpszLabel, LPCSTR lpszSecond) {
    if (m_pParent == nullptr || m_pComboBar != nullptr)
        return -1;
    auto pBar = std::make_unique<CComboBar>();
    if (!pBar->Create(m_pParent, m_pOwner, lpszLabel, lpszSecond, NextBarID()))
        return -1;
    ToolBarRecord record;
    record.nKind = ToolBarRecord::kComboBar;
    record.strTitle = lpszLabel;
    record.strExtra = lpszSecond;
    m_pComboBar = pBar.get();
    return AddBar(std::move(pBar), std::move(record));
}

CToolBar* CToolBarArray::GetToolBar(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_bars[static_cast<size_t>(nIndex)].pBar.get() : nullptr;
}

CToolBarState CToolBarArray::GetState() const {
    CToolBarState state;
    for (const Entry& entry : m_bars) {
        // A bar that its program fills at each start is laid out, but not rebuilt from the state.
        if (entry.pBar->HasAddedButtons())
            continue;
        ToolBarRecord record = entry.record;
        if (record.nKind == ToolBarRecord::kToolBar) {
            // The ids are read from the live bar, separators included as 0, because its buttons
            // may differ from those it was created with.
            record.buttons.clear();
            for (int i = 0; i < entry.pBar->GetCount(); ++i)
                record.buttons.push_back(entry.pBar->GetItemID(i));
        }
        state.bars.push_back(std::move(record));
    }
    if (QMainWindow* pMain = MainWindowOf(m_pParent)) {
        const QByteArray layout = pMain->saveState(kLayoutVersion);
        // The layout is binary and can hold zero bytes, so it is copied by length and not as a C
        // string.
        state.strLayout.assign(layout.constData(), static_cast<size_t>(layout.size()));
    }
    return state;
}

// Bars are made first and the layout is restored last, since Qt can only place tool bars that
// already exist under their saved names.
BOOL CToolBarArray::ApplyState(const CToolBarState& state) {
    if (m_pParent == nullptr || !m_bars.empty())
        return FALSE;
    for (const ToolBarRecord& record : state.bars) {
        int nIndex = -1;
        switch (record.nKind) {
        case ToolBarRecord::kToolBar:
            nIndex =
                AddToolBar(record.strTitle, record.buttons.data(), static_cast<int>(record.buttons.size()));
            break;
        case ToolBarRecord::kComboBar:
            nIndex = AddComboBar(record.strTitle, record.strExtra);
            break;
        case ToolBarRecord::kAniBar: {
            std::vector<ANIRESID> table = record.animations;
            // AddAniBar takes a table without a count, so the ending pair of zeros is added to a
            // copy of the record's list.
            table.push_back(ANIRESID{0, 0});
            nIndex = AddAniBar(table.data(), record.strTitle);
            break;
        }
        }
        if (nIndex < 0) {
            TRACE("Saved tool bar \"%s\" could not be made again\n", record.strTitle.GetString());
            // One failed bar undoes those already made, which leaves the set empty for the program
            // to fill with its defaults.
            Destroy();
            return FALSE;
        }
        // Keep the saved name, which ties the bar to its place in the layout.
        Entry& entry = m_bars[static_cast<size_t>(nIndex)];
        entry.record.strName = record.strName;
        if (QWidget* pWidget = entry.pBar->GetBarWidget())
            pWidget->setObjectName(QString::fromUtf8(record.strName.GetString()));
    }
    if (QMainWindow* pMain = MainWindowOf(m_pParent); pMain != nullptr && !state.strLayout.empty())
        pMain->restoreState(
            QByteArray(state.strLayout.data(), static_cast<qsizetype>(state.strLayout.size())),
            kLayoutVersion);
    return TRUE;
}

BOOL CToolBarArray::Load() {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || m_pParent == nullptr || !m_bars.empty())
        return FALSE;
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    if (!pApp->GetProfileBinary(kStateSection, GetStateEntry(), &pData, &nBytes))
        return FALSE;
    // Takes ownership of the buffer from GetProfileBinary, so it is freed on each return below.
    std::unique_ptr<BYTE[]> data(pData);
    CToolBarState state;
    if (!state.Parse(data.get(), nBytes)) {
        TRACE("Saved tool-bar state is not usable\n");
        return FALSE;
    }
    return ApplyState(state);
}

void CToolBarArray::Save() {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || m_pParent == nullptr)
        return;
    const std::string data = GetState().Serialize();
    if (!pApp->WriteProfileBinary(kStateSection, GetStateEntry(),
                                  reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                                  static_cast<UINT>(data.size())))
        TRACE("Tool-bar state not saved\n");
}

// The two shortcut pointers and the remembered indexes refer to entries of m_bars, so they are
// cleared before the bars go.
void CToolBarArray::Destroy() {
    m_pAniBar = nullptr;
    m_pComboBar = nullptr;
    m_hiddenByToggle.clear();
    // Newest first, as they were docked.
    while (!m_bars.empty()) {
        // The bar leaves the list before its window is destroyed, so code running during
        // DestroyWindow does not find it there. The object is deleted at the end of each pass.
        std::unique_ptr<CToolBar> pBar = std::move(m_bars.back().pBar);
        m_bars.pop_back();
        if (pBar->GetSafeHwnd() != nullptr)
            pBar->DestroyWindow();
    }
}

BOOL CToolBarArray::GetToolTipText(NMHDR* pNMHDR) {
    if (pNMHDR == nullptr || pNMHDR->code != TTN_NEEDTEXT)
        return FALSE;
    auto* pTTT = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    // With this flag idFrom holds a window handle instead of a command id, so the id is asked from
    // that window.
    if (pTTT->uFlags & TTF_IDISHWND)
        nID = static_cast<UINT>(GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom)));
    if (nID == 0)
        return FALSE;
    for (const Entry& entry : m_bars) {
        const int nIndex = entry.pBar->CommandToIndex(nID);
        if (nIndex < 0)
            continue;
        const CString strTip = entry.pBar->GetButtonTip(nIndex);
        // The first bar holding the command decides; with no tip there, later bars are not tried.
        if (strTip.IsEmpty())
            return FALSE;
        // One byte is kept for the ending zero, so a longer tip is cut to fit szText.
        const size_t nLength = std::min(static_cast<size_t>(strTip.GetLength()), sizeof(pTTT->szText) - 1);
        std::memcpy(pTTT->szText, strTip.GetString(), nLength);
        pTTT->szText[nLength] = '\0';
        pTTT->lpszText = pTTT->szText;
        return TRUE;
    }
    return FALSE;
}

BOOL CToolBarArray::AreBarsVisible() const {
    for (const Entry& entry : m_bars)
        if (entry.pBar->IsVisible())
            return TRUE;
    return FALSE;
}

// With bars 0 and 2 shown and 1 hidden, a toggle stores {0, 2} and hides both; the next toggle
// shows 0 and 2 and leaves 1 hidden.
void CToolBarArray::ShowActiveBars(int nShow) {
    const bool bShow = nShow == -1 ? !AreBarsVisible() : nShow != 0;
    if (!bShow) {
        m_hiddenByToggle.clear();
        for (int i = 0; i < GetCount(); ++i) {
            CToolBar* pBar = GetToolBar(i);
            if (pBar->IsVisible()) {
                m_hiddenByToggle.push_back(i);
                pBar->ShowWindow(SW_HIDE);
            }
        }
        return;
    }
    std::vector<int> toShow = m_hiddenByToggle;
    // Nothing is remembered when no earlier hide found a shown bar; then all bars are shown.
    if (toShow.empty())
        for (int i = 0; i < GetCount(); ++i)
            toShow.push_back(i);
    m_hiddenByToggle.clear();
    for (int nIndex : toShow)
        if (CToolBar* pBar = GetToolBar(nIndex))
            pBar->ShowWindow(SW_SHOW);
}
