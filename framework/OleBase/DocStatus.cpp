// CDocStatus.
#include "framework/OleBase/DocStatus.h"

#include <cinttypes>

// Folds partial updates into one stored status and renders it as a single text, so GetInPlaceText
// may combine values that came from different Update calls.
void CDocStatus::Update(int nState, const CString& strText, int nPosition, int nRange) {
    if (nPosition != -1)
        m_nPosition = nPosition;
    if (nRange != -1)
        m_nRange = nRange;
    if (nState != -1)
        m_nState = nState;
    if (strText != STATUS_KEEP_TEXT)
        m_strText = strText;
}

CString CDocStatus::GetInPlaceText() const {
    CString strText = m_strText;
    if (m_nRange != 0) {
        // Position 50 in a range of 200 gives 5000 / 200 = 25, shown as " 25%"; the division drops
        // the fraction.
        const int64_t nPercent = static_cast<int64_t>(m_nPosition) * 100 / m_nRange;
        CString strPercent;
        strPercent.Format(" %" PRId64 "%%", nPercent);
        strText += strPercent;
    }
    return strText;
}
