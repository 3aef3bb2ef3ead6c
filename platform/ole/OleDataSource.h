// COleDataSource: the class library's data object for the clipboard and for drags: text (CF_TEXT) held
// in global memory, and formats rendered only when a program asks for them (CF_TEXT, CF_HDROP).
#pragma once

#include "platform/classlib/Point.h"
#include "platform/types/WinTypes.h"

#include <map>
#include <memory>
#include <string>

class CFile;

typedef WORD CLIPFORMAT;
#define CF_TEXT 1
#define CF_HDROP 15

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4

#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4

// What a program asks of a data object.
struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
typedef FORMATETC* LPFORMATETC;

// The head of a CF_HDROP block; the file names follow at pFiles, each ended by a zero, and an empty
// name ends the list.
struct DROPFILES {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};

class COleDropSource;

class COleDataSource {
public:
    COleDataSource();
    // Frees the blocks it still holds.
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes over the global block hGlobal as the data of the format.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
    // Offers the format without its data: OnRenderFileData makes it when a program asks.
    void DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // Puts the data on the clipboard, which owns this object from then on. Text alone is copied there
    // and this object is deleted at once; a source with delayed formats stays alive on the clipboard
    // until the clipboard takes other data, and renders when a program of the desktop pastes.
    void SetClipboard();
    BOOL HasFormat(CLIPFORMAT cfFormat) const {
        return m_data.count(cfFormat) != 0 || m_delayed.count(cfFormat) != 0;
    }

    // Drags the data out with the left button that is down now. No drag starts until the pointer leaves
    // lpRectStartDrag (screen coordinates; null: the system's drag rectangle around the pointer); a
    // release or Escape before that ends it with DROPEFFECT_NONE, as does a button that is already up.
    // Then any program of the desktop may take the data; delayed formats are rendered when the target
    // asks. The result is the effect the drop target chose among dwEffects, DROPEFFECT_NONE when none
    // took it. The object stays the caller's.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);

    // Renders a delayed format into pFile; FALSE gives the program that asked nothing. The base
    // renders nothing.
    virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile);

    // For the platform's bridge to the desktop: the bytes of a format, cached or rendered now.
    BOOL GetFormatBytes(CLIPFORMAT cfFormat, std::string& strBytes);

private:
    std::map<CLIPFORMAT, HGLOBAL> m_data;
    std::map<CLIPFORMAT, FORMATETC> m_delayed;
};
