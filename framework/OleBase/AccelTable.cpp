// CAccelTable: the accelerator-table holder.
#include "framework/OleBase/AccelTable.h"

BOOL CAccelTable::Create(LPACCEL pEntries, int nEntries) {
    m_hAccel = CreateAcceleratorTable(pEntries, nEntries);
    return m_hAccel != nullptr;
}

void CAccelTable::Destroy() {
    if (m_hAccel)
        DestroyAcceleratorTable(m_hAccel);
    m_hAccel = nullptr;
}

// CopyAcceleratorTable with a null buffer only returns the number of entries, so the first call
// sizes the array and the second fills it. nEntries ends as the number copied, and the caller owns
// the array.
std::unique_ptr<ACCEL[]> CAccelTable::CopyEntries(int& nEntries) const {
    nEntries = m_hAccel ? CopyAcceleratorTable(m_hAccel, nullptr, 0) : 0;
    if (nEntries <= 0) {
        nEntries = 0;
        return nullptr;
    }
    auto entries = std::make_unique<ACCEL[]>(static_cast<size_t>(nEntries));
    nEntries = CopyAcceleratorTable(m_hAccel, entries.get(), nEntries);
    return entries;
}
