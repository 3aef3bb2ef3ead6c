// COleDataSource: the class library's data object for the clipboard, with text (CF_TEXT) as its format.
#pragma once

#include "platform/types/WinTypes.h"

#include <map>

typedef WORD CLIPFORMAT;
#define CF_TEXT 1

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

private:
    std::map<CLIPFORMAT, HGLOBAL> m_data;
};
