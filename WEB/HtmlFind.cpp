// CHtmlPage's Find over the text runs, the selected text and Copy, and the commands of form controls.
#include "WEB/HtmlPage.h"

#include "WEB/FormElement.h"
#include "WEB/PageViewSite.h"
#include "framework/TextView/TextDataSource.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// Turns the item table back into text for searching and copying, and carries out the commands of
// form controls. Find reads the text runs as one stream, writes its match into the selection
// fields, scrolls to it and has UpdateSelection show it. GetSelectedText reads those same fields,
// and HasSelection and CopySelection build on it. OnCommand turns a command number into a control
// index and passes it to ResetForm, SubmitForm or ClickRadio.
CString CHtmlPage::GetItemText(int i) const {
    const LayoutItem& item = m_aItems[static_cast<size_t>(i)];
    switch (item.kind) {
    case ITEM_TEXT:
    case ITEM_LINKTEXT:
        return CString(std::string(GetText(item), static_cast<size_t>(item.length)));
    case ITEM_CHAR:
        return CString(std::string(1, static_cast<char>(item.length)));
    case ITEM_NUMBER: {
        char sz[16];
        std::snprintf(sz, sizeof(sz), "%3d.", item.length);
        // These are the same four characters that PaintItems draws for the number.
        return CString(std::string(sz, 4));
    }
    default:
        return CString();
    }
}

CString CHtmlPage::GetSelectedText() {
    std::string strText;
    if (m_nSelAnchorItem < 0 || m_nSelEndItem < 0)
        return CString();
    const int nFirst = std::min(m_nSelAnchorItem, m_nSelEndItem);
    // The end is held to the last item, so a selection that names items past the table reads
    // nothing outside it.
    const int nLast = std::min(std::max(m_nSelAnchorItem, m_nSelEndItem), m_nItems - 1);
    for (int i = nFirst; i <= nLast; ++i) {
        int nFrom = 0, nTo = 0;
        if (!GetSelectedRange(i, &nFrom, &nTo))
            continue;
        const LayoutItem& item = m_aItems[static_cast<size_t>(i)];
        strText.append(GetText(item) + nFrom, static_cast<size_t>(nTo - nFrom));
        // The space is added only between runs, never after the last: "Hello" with the flag set,
        // then "world", gives "Hello world".
        if (nTo == item.length && i != nLast && (item.flags & IF_SPACE_AFTER))
            strText += ' ';
    }
    return CString(strText);
}

BOOL CHtmlPage::HasSelection() {
    if (m_nSelAnchorItem < 0 && m_nSelEndItem < 0)
        return FALSE;
    return !GetSelectedText().IsEmpty();
}

void CHtmlPage::CopySelection() {
    if (m_nSelAnchorItem < 0 || m_nSelEndItem < 0)
        return;
    const CString strText = GetSelectedText();
    // The source is deleted here only when it has no data; once handed to SetClipboard it must not
    // be deleted by this method.
    auto* pSource = new CTextDataSource(strText.GetString());
    if (pSource->HasData())
        pSource->SetClipboard();
    else
        delete pSource;
}

void CHtmlPage::Find(BOOL bNext, CString strText, BOOL /*bDown*/, BOOL bMatchCase, BOOL /*bWholeWord*/) {
    // A search starts at the top when it is new or when the last one failed, which leaves
    // m_nFindItem at -1.
    if (!bNext || m_nFindItem == -1) {
        m_nFindItem = 0;
        m_nFindChar = 0;
        m_nFoundItem = m_nFoundChar = -1;
    }
    const std::string strPattern = strText.GetString();
    auto fold = [bMatchCase](char c) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which characters above 127 can have.
        return bMatchCase ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    // The text runs as one stream; an offset equal to a run's length is the collapsed space after it.
    struct CPos {
        int item, offset;
        bool operator==(const CPos&) const = default;
    };
    auto firstRun = [this](int i) {
        // Runs without characters are passed over, so offset 0 of the run returned is a real
        // character.
        while (i < m_nItems && !(IsTextRun(i) && m_aItems[static_cast<size_t>(i)].length > 0))
            ++i;
        return i;
    };
    auto next = [&](CPos p) {
        const LayoutItem& item = m_aItems[static_cast<size_t>(p.item)];
        // In "Hello" with a space after it, offset 4 is followed by 5, the space, and then by the
        // next run. Without the flag, 4 leads straight to the next run, so a word split between
        // two runs still matches.
        if (p.offset + 1 < item.length || (p.offset + 1 == item.length && (item.flags & IF_SPACE_AFTER)))
            return CPos{p.item, p.offset + 1};
        return CPos{firstRun(p.item + 1), 0};
    };
    auto charAt = [this](CPos p) {
        const LayoutItem& item = m_aItems[static_cast<size_t>(p.item)];
        return p.offset >= item.length ? ' ' : GetText(item)[p.offset];
    };
    CPos start{firstRun(m_nFindItem), m_nFindChar};
    // If the kept item is not a usable run, the start has moved to another one, where the kept
    // offset means nothing.
    if (start.item != m_nFindItem)
        start.offset = 0;
    BOOL bFound = FALSE;
    CPos matchStart{0, 0}, matchEnd{0, 0};
    if (!strPattern.empty()) {
        for (CPos p = start; p.item < m_nItems; p = next(p)) {
            // The search resumes on the last character of the previous match. For a pattern of one
            // character that is also its start, so without this test the same place would be found
            // again.
            if (p.item == m_nFoundItem && p.offset == m_nFoundChar)
                continue;
            // q runs ahead through the stream, across runs if need be, while last stays on the
            // last character that matched.
            CPos q = p, last = p;
            size_t k = 0;
            for (; k < strPattern.size() && q.item < m_nItems; ++k) {
                if (fold(charAt(q)) != fold(strPattern[k]))
                    break;
                last = q;
                q = next(q);
            }
            // A pattern cut short by the end of the page leaves k too small and is no match.
            if (k == strPattern.size()) {
                bFound = TRUE;
                matchStart = p;
                matchEnd = last;
                break;
            }
        }
    }
    if (!bFound) {
        m_nFindItem = -1;
        CString strMessage;
        strMessage.Format("The string '%s' was not found.", strText.GetString());
        AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
        return;
    }
    // Selection offsets name characters: a match that begins or ends on a collapsed space takes the
    // character beside it.
    auto clampToText = [this](CPos p) {
        return CPos{p.item,
                    std::min(p.offset, std::max(0, m_aItems[static_cast<size_t>(p.item)].length - 1))};
    };
    // A match that starts on the space after "Hello", at offset 5, selects from offset 4.
    const CPos anchor = clampToText(matchStart), end = clampToText(matchEnd);
    m_nSelAnchorItem = anchor.item;
    m_nSelAnchorChar = anchor.offset;
    m_nSelEndItem = end.item;
    m_nSelEndChar = end.offset;
    m_bHitInText = TRUE;
    // The places before clamping are kept, so the next search recognises a match that began on a
    // collapsed space.
    m_nFoundItem = matchStart.item;
    m_nFoundChar = matchStart.offset;
    // Resuming on the last matched character rather than after it allows overlaps: "aa" in "aaa"
    // is found at 0 and then at 1.
    m_nFindItem = matchEnd.item;
    m_nFindChar = matchEnd.offset;
    if (CPageViewSite* pView = GetActivePageView()) {
        pView->GetClientRect(&m_rectClient);
        const int y = m_aItems[static_cast<size_t>(anchor.item)].y;
        const int nScrollY = pView->GetScrollY();
        // The view scrolls only when the top of the match lies outside the window.
        if (y < nScrollY || y > nScrollY + m_rectClient.Height())
            pView->ScrollToY(y);
    }
    UpdateSelection(FALSE);
}

void CHtmlPage::ResetForm(int nForm) {
    for (int i = 0; i < m_nControls; ++i)
        if (CFormElement* p = m_apControls[static_cast<size_t>(i)].get())
            if (p->GetFormIndex() == nForm)
                p->Reset();
}

// The index must be within m_apControls, which OnCommand checks before calling.
void CHtmlPage::ClickRadio(int nIndex) {
    auto* pClicked = dynamic_cast<CFormRadioButton*>(m_apControls[static_cast<size_t>(nIndex)].get());
    if (!pClicked)
        return;
    for (int i = 0; i < m_nControls; ++i)
        if (auto* p = dynamic_cast<CFormRadioButton*>(m_apControls[static_cast<size_t>(i)].get()))
            if (p->GetFormIndex() == pClicked->GetFormIndex() && p->m_strName == pClicked->m_strName)
                p->SetCheck(p->m_strValue == pClicked->m_strValue);
}

void CHtmlPage::OnCommand(UINT nID) {
    // Command numbers are 23000 plus the control's index: with three controls, 23000 to 23002 are
    // accepted.
    if (nID < 23000 || nID >= 23000u + static_cast<UINT>(m_nControls))
        return;
    const int nIndex = static_cast<int>(nID - 23000);
    CFormElement* pControl = m_apControls[static_cast<size_t>(nIndex)].get();
    if (!pControl)
        return;
    switch (pControl->GetKind()) {
    case FORM_BUTTON:
        // Type 1 is the reset button, as OnInput makes it; other types submit the form.
        if (static_cast<CFormButton*>(pControl)->m_nType == 1)
            ResetForm(pControl->GetFormIndex());
        else
            SubmitForm(pControl->GetFormIndex(), nIndex);
        break;
    case FORM_RADIO:
        ClickRadio(nIndex);
        break;
    default:
        break;
    }
}
