// CToolBarArray: the tool-bar library's set of a frame's bars: tool bars, the combo bar and the animated
// bar, with their saved state, tool tips and visibility.
#pragma once

#include "platform/suitelibs/AniBar.h"
#include "platform/suitelibs/ComboBar.h"
#include "platform/suitelibs/ToolBar.h"
#include "platform/suitelibs/ToolBarState.h"

#include <memory>
#include <vector>

class CToolBarArray {
public:
    CToolBarArray();
    ~CToolBarArray();
    CToolBarArray(const CToolBarArray&) = delete;
    CToolBarArray& operator=(const CToolBarArray&) = delete;

    // Remembers where the bars go: they dock in pParent; their buttons send commands to pOwner (to
    // pParent when null). The bitmap and its command table give the buttons their images. Nonzero when
    // pParent is a frame with a window. pOwner set means in-place bars, whose state is kept apart from
    // the main frame's.
    BOOL Create(CFrameWnd* pParent, UINT nBitmapID, const UINT* pButtons, int nButtons,
                CFrameWnd* pOwner = nullptr);

    // Each returns the new bar's index, or -1. Button id 0 is a separator; the animation table ends with
    // a pair of zeros. There is at most one combo bar and one animated bar.
    int AddToolBar(LPCSTR lpszTitle, const UINT* pIDs, int nIDs);
    int AddAniBar(const ANIRESID* pAniIDs, LPCSTR lpszTitle);
    int AddComboBar(LPCSTR lpszLabel, LPCSTR lpszSecond);

    // Bar nIndex (combo and animated bars included), or null.
    CToolBar* GetToolBar(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_bars.size()); }
    CAniBar* GetAniBar() const { return m_pAniBar; }
    CComboBar* GetComboBar() const { return m_pComboBar; }

    // Builds the bars of the saved state and puts them where they were. FALSE when no usable state is
    // saved (or bars exist already); the program then builds its default bars.
    BOOL Load();
    // Saves which bars exist, what they hold and where they are, in the program's profile.
    void Save();
    // Destroys the bars.
    void Destroy();

    // For the frame's TTN_NEEDTEXT: fills the text of a button of these bars from its own tip or the
    // command's string resource. Nonzero when it supplied a text.
    BOOL GetToolTipText(NMHDR* pNMHDR);

    // TRUE while at least one bar is shown.
    BOOL AreBarsVisible() const;
    // -1 toggles: hides the shown bars, or shows again those it hid (all, when it hid none); 0 hides,
    // 1 shows.
    void ShowActiveBars(int nShow);

    // Where the state lives: section "Settings" of the program's profile, this value (REG_BINARY).
    LPCSTR GetStateEntry() const { return m_pOwner != nullptr ? "InPlaceToolBars" : "ToolBars"; }
    // The state Save would write, and building the bars of a state (what Load does).
    CToolBarState GetState() const;
    BOOL ApplyState(const CToolBarState& state);

private:
    struct Entry {
        std::unique_ptr<CToolBar> pBar;
        ToolBarRecord record;
    };
    int AddBar(std::unique_ptr<CToolBar> pBar, ToolBarRecord record);
    CString UniqueName(ToolBarRecord::Kind nKind, const CString& strTitle) const;
    UINT NextBarID() const;

    CFrameWnd* m_pParent = nullptr; // not owned
    CFrameWnd* m_pOwner = nullptr;  // not owned
    UINT m_nBitmapID = 0;
    std::vector<UINT> m_imageIDs;
    std::vector<Entry> m_bars;
    CAniBar* m_pAniBar = nullptr;     // one of m_bars
    CComboBar* m_pComboBar = nullptr; // one of m_bars
    std::vector<int> m_hiddenByToggle;
};
