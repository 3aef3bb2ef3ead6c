// COleDataSource: the class library's data object for the clipboard, with text (CF_TEXT) as its format.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/types/WinTypes.h"

#include <map>

typedef WORD CLIPFORMAT;
#define CF_TEXT 1

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4

class COleDropSource;

class COleDataSource {
public:
    COleDataSource() = default;
    // Frees the blocks it still holds.
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes over the global block hGlobal as the data of the format.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
    // Puts the data on the clipboard, which owns this object from then on: it is deleted here, once
    // the clipboard holds a copy of what it offered.
    void SetClipboard();
    BOOL HasFormat(CLIPFORMAT cfFormat) const { return m_data.count(cfFormat) != 0; }

    // Drags the data out with the left button that is down now. No drag starts until the pointer leaves
    // lpRectStartDrag (screen coordinates; null: the system's drag rectangle around the pointer); a
    // release or Escape before that ends it with DROPEFFECT_NONE, as does a button that is already up.
    // Then any program of the desktop may take the text; the result is the effect the drop target chose
    // among dwEffects, DROPEFFECT_NONE when none took it. The object stays the caller's.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);

private:
    std::map<CLIPFORMAT, HGLOBAL> m_data;
};
