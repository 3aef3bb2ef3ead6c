// CTolvexView: Find and Find Next over the listing. The search compares the full display strings the
// engine holds (column 0 less its type character), not the texts the list shows, so a name shortened for
// large icons is still found whole. A text document hands both commands to the text view's own find.
#include "Tolvex/GopherListCtrl.h"
#include "Tolvex/TolvexDoc.h"
#include "Tolvex/TolvexView.h"
#include "Tolvex/res/TolvexResources.h"
#include "platform/classlib/WeakRef.h"
#include "platform/commctrl/ListView.h"
#include "platform/commdlg/FindReplaceDialog.h"
#include "platform/docview/WinApp.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WinUser.h"

#include <algorithm>

UINT CTolvexView::s_nFindReplaceMessage = 0;

namespace {

// Where a walk over nCount items begins, with -1 or nCount for none. Every item can be reached:
//
//   selection          from the dialog        Find Next
//   nothing, down      item 0                 item 0
//   nothing, up        the last item          the last item
//   item k, down       k                      k + 1
//   item k, up         k                      k - 1
//
// A search from the dialog tests the selected item itself, since the user asked for a new text there;
// Find Next moves on from the item it found last.
int FirstCandidate(int nSelected, int nCount, BOOL bDown, BOOL bRepeat) {
    if (nSelected < 0 || nSelected >= nCount)
        return bDown ? 0 : nCount - 1;
    if (!bRepeat)
        return nSelected;
    return bDown ? nSelected + 1 : nSelected - 1;
}

// Whether the display string matches, both already upper-cased unless the case must match. Downward a
// whole word is the first occurrence with a blank or the string's edge on each side; upward only the
// whole string is a whole word.
bool Matches(const CString& strText, const CString& strPattern, BOOL bDown, BOOL bWholeWord) {
    if (!bWholeWord)
        return strText.Find(strPattern) >= 0;
    if (!bDown)
        return strText == strPattern;
    const int nAt = strText.Find(strPattern);
    if (nAt < 0)
        return false;
    const int nEnd = nAt + strPattern.GetLength();
    return (nAt == 0 || strText[nAt - 1] == ' ') && (nEnd == strText.GetLength() || strText[nEnd] == ' ');
}

} // namespace

void CTolvexView::OnEditFind() {
    if (IsTextDocument()) {
        CTextView::OnEditFind();
        return;
    }
    // The main window takes no input while a dialog is open, so there is never a second one.
    if (!m_pFindDialog)
        m_pFindDialog = OpenFindDialog("", m_bSearchDown, m_bMatchCase, m_bWholeWord);
}

LRESULT CTolvexView::OnFindReplace(WPARAM wParam, LPARAM lParam) {
    CFindReplaceDialog* pDialog = CFindReplaceDialog::GetNotifier(lParam);
    // The text view's own dialog (a text document's) is its business; it ignores any other.
    if (!pDialog || pDialog != m_pFindDialog)
        return CTextView::OnFindReplace(wParam, lParam);
    if (CWnd* pTop = TopWindow())
        pTop->EnableWindow(TRUE);
    CWeakRef<CTolvexView> self(this);
    if (!pDialog->IsTerminating()) {
        m_bSearchDown = pDialog->SearchDown();
        m_bMatchCase = pDialog->MatchCase();
        m_bWholeWord = pDialog->MatchWholeWord();
        m_strFindWhat = pDialog->GetFindString();
        // Closing notifies again, which forgets the dialog; it is gone when SendMessage returns.
        pDialog->SendMessage(WM_CLOSE);
        if (!self)
            return 0;
        FindNext();
        if (!self)
            return 0;
    }
    m_pFindDialog = nullptr;
    if (CGopherListCtrl* pList = List(); pList && pList->m_hWnd)
        pList->SetFocus();
    return 0;
}

void CTolvexView::OnFindNextItem() {
    if (IsTextDocument()) {
        CTextView::OnFindNext();
        return;
    }
    if (m_strFindWhat.IsEmpty())
        return; // disabled: nothing to find yet
    CWeakRef<CTolvexView> self(this);
    m_bRepeatSearch = TRUE;
    FindNext();
    if (self)
        m_bRepeatSearch = FALSE;
}

void CTolvexView::OnUpdateFindNextItem(CCmdUI* pCmdUI) {
    if (IsTextDocument())
        CTextView::OnUpdateFindNext(pCmdUI);
    else
        pCmdUI->Enable(IsConnected() && !m_strFindWhat.IsEmpty());
}

void CTolvexView::FindNext() {
    if (IsTextDocument()) {
        CTextView::FindNext();
        return;
    }
    CGopherListCtrl* pList = List();
    if (!pList)
        return;
    const int nCount = std::min(pList->m_nItemCount, static_cast<int>(pList->m_columns[0].GetSize()));
    CString strPattern = m_strFindWhat;
    if (!m_bMatchCase)
        strPattern.MakeUpper();
    const int nStep = m_bSearchDown ? 1 : -1;
    int nFound = -1;
    for (int i =
             FirstCandidate(pList->GetNextItem(-1, LVNI_SELECTED), nCount, m_bSearchDown, m_bRepeatSearch);
         i >= 0 && i < nCount; i += nStep) {
        CString strText = pList->m_columns[0][i].Mid(1);
        if (!m_bMatchCase)
            strText.MakeUpper();
        if (Matches(strText, strPattern, m_bSearchDown, m_bWholeWord)) {
            nFound = i;
            break;
        }
    }
    if (nFound < 0) {
        CWeakRef<CTolvexView> self(this);
        ::MessageBox(m_hWnd, "No more matches found!", "End of Search", MB_OK);
        if (!self)
            return;
    } else {
        for (int i = 0; i < pList->m_nItemCount; ++i)
            pList->SetItemState(i, 0, LVIS_SELECTED);
        pList->EnsureVisible(nFound, FALSE);
        pList->SetItemState(nFound, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    if (pList->m_hWnd)
        pList->SetFocus();
}
