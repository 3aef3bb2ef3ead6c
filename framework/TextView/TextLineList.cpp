// CTextLineList: appending and removing packed run buffers.
#include "framework/TextView/TextLineList.h"

void CTextLineList::Add(const CTextLine& runs) {
    m_buffers.push_back(runs.Pack());
}

void CTextLineList::RemoveAt(int nIndex) {
    // An index outside the list changes nothing; otherwise erasing frees that buffer and moves
    // later ones down, so old pointers and indices stop holding.
    if (nIndex >= 0 && nIndex < GetSize())
        m_buffers.erase(m_buffers.begin() + nIndex);
}

const WORD* CTextLineList::operator[](int nIndex) const {
    return nIndex >= 0 && nIndex < GetSize() ? m_buffers[static_cast<size_t>(nIndex)].get() : nullptr;
}
