// CTextLineList: the packed colour-run buffers of a text's lines, one per line, owned by the list.
#pragma once

#include "framework/Parser/TextLine.h"

#include <memory>
#include <vector>

class CTextLineList {
public:
    // Packs the runs and appends them as the next line's buffer.
    void Add(const CTextLine& runs);
    void RemoveAt(int nIndex);
    void RemoveAll() { m_buffers.clear(); }

    int GetSize() const { return static_cast<int>(m_buffers.size()); }
    // The packed buffer of line nIndex (word 0 is its word count), or null outside the list.
    const WORD* operator[](int nIndex) const;

private:
    std::vector<std::unique_ptr<WORD[]>> m_buffers;
};
