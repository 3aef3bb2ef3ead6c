// The small shared functions of the text-view unit: heap texts, the default menu item, the wait cursor
// and font heights from points.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <cstdlib>
#include <memory>

class CCmdTarget;
class CMenu;

// A text on the C heap (malloc), as the clipboard's data source takes it over; null for none.
struct CHeapTextFree {
    void operator()(char* p) const { std::free(p); }
};
using CHeapText = std::unique_ptr<char, CHeapTextFree>;

// A heap copy of the text (its length plus one bytes); null for a null text or without memory.
CHeapText DuplicateString(const char* pszText);
// A heap copy of nLength bytes of the text, terminated.
CHeapText DuplicateString(const char* pszText, int nLength);

// Sets the state of the item with the command id to nState plus MFS_DEFAULT, so it shows as the
// default item.
BOOL SetMenuItemDefault(CMenu* pMenu, UINT nID, UINT nState);

// -(points x the screen's vertical pixels per inch) / 72, in whole pixels: a LOGFONT height.
int FontHeightFromPoints(int nPoints);

// Shows the wait cursor for the target from its construction to its destruction.
class CWaitCursorHolder {
public:
    explicit CWaitCursorHolder(CCmdTarget* pTarget);
    ~CWaitCursorHolder();
    CWaitCursorHolder(const CWaitCursorHolder&) = delete;
    CWaitCursorHolder& operator=(const CWaitCursorHolder&) = delete;

private:
    CCmdTarget* m_pTarget; // not owned
};
