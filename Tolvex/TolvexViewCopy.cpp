// CTolvexView: Copy of the selected text and file items to the clipboard, and their drag out of the list
// window into another program.
#include "Tolvex/ItemDataSource.h"
#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "platform/commctrl/ListView.h"
#include "platform/kernel/LowIo.h"
#include "platform/user/WinUser.h"

BOOL CTolvexView::CollectCopyItems(CStringArray& hosts, CStringArray& ports, CStringArray& selectors,
                                   CStringArray& plusMarks, CStringArray& names) const {
    const CGopherListCtrl* pList = List();
    if (!pList || !pList->m_hWnd)
        return FALSE;
    for (int i = pList->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = pList->GetNextItem(i, LVNI_SELECTED)) {
        if (i >= pList->m_strActions.GetLength() || i >= pList->m_columns[0].GetSize())
            continue;
        const char chAction = pList->m_strActions[i];
        if (chAction != GOPHER_ACTION_TEXT && chAction != GOPHER_ACTION_FILE)
            continue;
        names.Add(pList->m_columns[0][i]);
        selectors.Add(pList->m_columns[1][i]);
        hosts.Add(pList->m_columns[2][i]);
        ports.Add(pList->m_columns[3][i]);
        plusMarks.Add(pList->m_columns[4][i]);
    }
    return names.GetSize() > 0;
}

void CTolvexView::CopySelection() {
    if (IsTextDocument())
        CTextView::OnEditCopy();
    else
        CopyItems();
}

void CTolvexView::CopyItems() {
    CStringArray hosts, ports, selectors, plusMarks, names;
    CTolvexDoc* pDoc = GetDocument();
    if (!pDoc || !CollectCopyItems(hosts, ports, selectors, plusMarks, names))
        return;
    CStringArray paths;
    for (int i = 0; i < names.GetSize(); ++i) {
        CString strPath;
        const int nHandle = CreateItemTempFile(*pDoc, names[i], strPath);
        if (nHandle < 0) {
            // No file could be made for this item: it adds nothing, and the others still come.
            paths.Add(CString());
            continue;
        }
        const int nResult = FetchGopherItem(*pDoc, hosts[i], ports[i], selectors[i], plusMarks[i],
                                            "Retrieving Data...", nullptr, nHandle);
        _close(nHandle);
        // Gone with the document: this view went with it.
        if (nResult == ITEM_GONE)
            return;
        // Without a free slot nothing goes to the clipboard.
        if (nResult == ITEM_NO_SLOT)
            return;
        paths.Add(strPath);
    }
    auto* pSource = new CItemDataSource(TRUE, hosts, ports, selectors, plusMarks, names, 0, nullptr, &paths);
    pSource->SetClipboard(); // the clipboard owns it from here
}

BOOL CTolvexView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
    const CGopherListCtrl* pList = List();
    if (!pHdr || pHdr->code != LVN_BEGINDRAG || !pList || pHdr->hwndFrom != pList->m_hWnd)
        return CTextView::OnNotify(wParam, lParam, pResult);
    if (!m_bDragEnabled)
        return FALSE;
    if (pResult)
        *pResult = 0;
    CStringArray hosts, ports, selectors, plusMarks, names;
    if (!CollectCopyItems(hosts, ports, selectors, plusMarks, names))
        return TRUE;
    m_bDragEnabled = FALSE;
    CWeakRef<CTolvexView> self(this);
    {
        CItemDataSource source(FALSE, hosts, ports, selectors, plusMarks, names, VK_LBUTTON, this);
        source.DoDragDrop(DROPEFFECT_COPY);
    }
    // A drag that ended without a drop leaves the view able to start the next one.
    if (self)
        m_bDragEnabled = TRUE;
    return TRUE;
}
