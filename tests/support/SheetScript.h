// A property sheet run by a script: each idle moment of the sheet that runs next performs the next action
// on the sheet and its current page, and a sheet still open after the last action is torn down, so that
// a test never waits on a sheet nobody closes.
#pragma once

#include "platform/types/WinTypes.h"

#include <cstddef>
#include <functional>
#include <vector>

class CSheetScript {
public:
    typedef std::function<void(HWND hSheet, HWND hPage)> ACTION;

    CSheetScript() = default;
    // Takes the script off the sheets.
    ~CSheetScript();
    CSheetScript(const CSheetScript&) = delete;
    CSheetScript& operator=(const CSheetScript&) = delete;

    // The actions for the sheets that run from now on.
    void Run(std::vector<ACTION> actions);
    // Called from an action: the same action runs again at the sheet's next idle moment.
    void Again();
    // Whether a sheet outlived the script and had to be torn down.
    bool RanOut() const { return m_bRanOut; }

    // The sheet's button pressed (PSBTN_...).
    static ACTION Press(int nButton);
    // A button of the page clicked as the user clicks it: the control's state changes, then the page hears.
    static ACTION Click(int nID);
    // The sheet moved to the page.
    static ACTION Select(int nPage);
    // The text of a control of the page set.
    static ACTION Type(int nID, const char* pszText);

private:
    std::vector<ACTION> m_actions;
    size_t m_nNext = 0;
    bool m_bRanOut = false;
};
