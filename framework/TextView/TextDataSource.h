// CTextDataSource: a clipboard data object that offers one text as CF_TEXT.
#pragma once

#include "platform/ole/OleDataSource.h"

class CTextDataSource : public COleDataSource {
public:
    // Copies the text (null: no data) into a shared global block; without memory it stays empty.
    explicit CTextDataSource(const char* pszText);
    // Takes over a text allocated with malloc, which is freed in every case.
    struct TakeOver {};
    CTextDataSource(char* pszText, TakeOver);

    BOOL HasData() const { return m_bHasData; }

private:
    void Cache(const char* pszText);

    BOOL m_bHasData = FALSE;
};
