// CAccelTable: a holder of one accelerator-table handle that it never destroys on its own.
#pragma once

#include "platform/menu/Accel.h"

#include <memory>

class CAccelTable {
public:
    CAccelTable() = default;
    // Leaves the table alone: whoever gave or took the handle decides its end.
    ~CAccelTable() = default;
    CAccelTable(const CAccelTable&) = delete;
    CAccelTable& operator=(const CAccelTable&) = delete;

    void Attach(HACCEL hAccel) { m_hAccel = hAccel; }
    HACCEL Detach() {
        HACCEL hAccel = m_hAccel;
        m_hAccel = nullptr;
        return hAccel;
    }
    HACCEL GetSafeHandle() const { return m_hAccel; }

    // Holds a new table of copies of the entries; FALSE when none could be made.
    BOOL Create(LPACCEL pEntries, int nEntries);
    // Destroys the held table and holds none.
    void Destroy();
    // A new array with the held table's entries and their count; null and 0 when there are none.
    std::unique_ptr<ACCEL[]> CopyEntries(int& nEntries) const;

private:
    HACCEL m_hAccel = nullptr;
};
