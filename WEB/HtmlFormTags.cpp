// CHtmlPage's form tags: FORM, INPUT, TEXTAREA, SELECT with OPTION, and ISINDEX, which make the form
// records and place them. As with images, a later pass finds each tag's record by the tag's offset.
#include "WEB/HtmlPage.h"

#include "WEB/FormElement.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"

#include <algorithm>
#include <cstring>
#include <string>

// Reads form tags into control records and layout items. A handler that makes a control first
// reads the whole tag, returning TAG_INCOMPLETE with nothing stored if data is short, then calls
// StoreControl, AddControlItem and PlaceControl as the kind requires. When layout runs again, the
// control is found by its tag's offset and given a new item and place, so its state survives.
// OnSelect leaves the open list in m_pCurSelect for OnOption to fill until the end tag places it.
// m_nForms is the index of the form being read.
int CHtmlPage::OnForm(BOOL bEnd) {
    if (!bEnd && !(m_nPageFlags & PF_IN_FORM)) {
        // Beyond the table of forms a FORM opens nothing, and its controls are passed over.
        if (m_nForms >= HTML_MAX_FORMS)
            return TAG_CONSUMED;
        BOOL bGet = TRUE;
        CString strAction;
        while (ReadAttribute()) {
            // Attributes without a value are ignored here, so an empty ACTION leaves the action
            // empty and an empty METHOD leaves GET.
            if (!m_szAttrValue[0])
                continue;
            if (AttributeIs("ACTION"))
                strAction = m_szAttrValue;
            else if (AttributeIs("METHOD") && ValueIs("POST"))
                bGet = FALSE;
            else if (AttributeIs("METHOD") && ValueIs("GET"))
                bGet = TRUE;
        }
        if (!AtTagEnd())
            return TAG_INCOMPLETE;
        ParagraphBreakOnce();
        m_astrFormAction[m_nForms] = strAction;
        m_abFormGet[m_nForms] = bGet ? 1 : 0;
    } else if (bEnd && (m_nPageFlags & PF_IN_FORM)) {
        // The count goes up at the end tag, not at the start, so controls inside the form carry
        // the index under which its action was stored: 0 for the first form, 1 for the next.
        ++m_nForms;
        ParagraphBreakOnce();
    }
    if (bEnd)
        m_nPageFlags &= ~PF_IN_FORM;
    else
        m_nPageFlags |= PF_IN_FORM;
    return TAG_CONSUMED;
}

// Hands the control over to m_apControls, so the caller must not delete it. The control and its
// tag offset are added together, which keeps both tables matched by index. Setting m_nNextControl
// to the count says that no known control lies ahead.
int CHtmlPage::StoreControl(CFormElement* pControl, int nTagOffset) {
    const int nIndex = m_nControls;
    m_apControls.emplace_back(pControl);
    m_anControlTag.push_back(nTagOffset);
    ++m_nControls;
    m_nNextControl = m_nControls;
    return nIndex;
}

int CHtmlPage::AddControlItem(int nControl) {
    m_curItem.x = m_nPenX;
    m_curItem.y = m_nPenY;
    m_curItem.kind = ITEM_CONTROL;
    m_curItem.length = 0;
    // The item refers to its control by index, kept in link.
    m_curItem.link = nControl;
    return AddItem();
}

void CHtmlPage::PlaceControl(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nControls)
        return;
    CFormElement* pControl = m_apControls[static_cast<size_t>(nIndex)].get();
    if (!pControl)
        return;
    // MoveTo gets copies of the pen and may change them; only x is taken back, so the pen stays on
    // its line.
    auto place = [&] {
        int x = m_nPenX, y = m_nPenY;
        pControl->MoveTo(&x, &y);
        m_nPenX = x;
        RECT r{0, 0, 0, 0};
        pControl->GetRect(&r);
        return r;
    };
    RECT r = place();
    // A control that crosses the right edge is moved to a new line and placed once more. There is
    // no third try, so one wider than the page stays on the new line instead of wrapping for ever.
    if (r.right > m_rectClient.right) {
        m_nLineBottom = std::max<int>(m_nLineBottom, r.bottom);
        m_nPenX = m_nLeftMargin;
        FinishLine();
        m_curItem.x = m_nPenX;
        m_curItem.y = m_nPenY;
        r = place();
    }
    // A control taller than the line pushes the bottom down and takes the baseline with it: bottom
    // 60, ascent 12 and an M height of 15 give a baseline of 57.
    if (r.bottom > m_nLineBottom) {
        m_nLineBottom = r.bottom;
        m_nBaseline = m_nLineBottom + m_curItem.ascent - m_sizeM.cy;
    }
}

int CHtmlPage::OnInput() {
    // Either test means the tag may have been met before: known controls still lie ahead, or its
    // offset is below the point already read.
    if (m_nNextControl < m_nControls || m_nTagOffset < m_nReadUpTo) {
        const int k = FindControlByTag(m_nTagOffset);
        if (k >= 0) {
            CFormElement* pControl = m_apControls[static_cast<size_t>(k)].get();
            // An image input has a record in both tables, under the same tag offset. The picture
            // is placed through the embedded one and the control through its own.
            if (pControl && pControl->GetKind() == FORM_IMAGE) {
                const int e = FindEmbeddedByTag(m_nTagOffset);
                if (e >= 0) {
                    m_nNextEmbedded = e + 1;
                    PlaceImage(e);
                }
            } else if (pControl && pControl->GetKind() != FORM_HIDDEN) {
                // A hidden input has no item, on this pass as on the first.
                AddControlItem(k);
            }
            PlaceControl(k);
            m_nNextControl = k + 1;
            return SkipToTagEnd();
        }
        // The tag was read before and made no control, so it makes none now.
        if (m_nTagOffset < m_nReadUpTo)
            return SkipToTagEnd();
    }
    enum { T_TEXT, T_PASSWORD, T_CHECKBOX, T_RADIO, T_RESET, T_SUBMIT, T_HIDDEN, T_IMAGE };
    int nType = T_TEXT;
    CString strName, strValue, strSrc;
    int nSize = 0, nMaxLength = 0, nAlign = 3;
    BOOL bChecked = FALSE;
    while (ReadAttribute()) {
        // CHECKED counts even without a value, so it is tested before empty values are dropped.
        if (AttributeIs("CHECKED")) {
            bChecked = TRUE;
            continue;
        }
        if (!m_szAttrValue[0])
            continue;
        if (AttributeIs("TYPE")) {
            static const struct {
                const char* pszType;
                int nType;
            } types[] = {{"CHECKBOX", T_CHECKBOX}, {"HIDDEN", T_HIDDEN}, {"IMAGE", T_IMAGE},
                         {"PASSWORD", T_PASSWORD}, {"RADIO", T_RADIO},   {"RESET", T_RESET},
                         {"SUBMIT", T_SUBMIT},     {"TEXT", T_TEXT}};
            // A type not in the table leaves nType as it was, which is a text field unless an
            // earlier TYPE set another.
            for (const auto& t : types)
                if (ValueIs(t.pszType))
                    nType = t.nType;
        } else if (AttributeIs("NAME")) {
            // The first NAME is kept, while a repeated VALUE replaces the one before.
            if (strName.IsEmpty())
                strName = m_szAttrValue;
        } else if (AttributeIs("VALUE")) {
            strValue = m_szAttrValue;
        } else if (AttributeIs("SIZE")) {
            nSize = std::max(0, ValueAsInt());
        } else if (AttributeIs("MAXLENGTH")) {
            nMaxLength = std::max(0, ValueAsInt());
        } else if (AttributeIs("SRC")) {
            strSrc = m_szAttrValue;
        } else if (AttributeIs("ALIGN")) {
            if (ValueIs("TOP"))
                nAlign = 1;
            else if (ValueIs("MIDDLE"))
                nAlign = 2;
            else if (ValueIs("BOTTOM"))
                nAlign = 3;
        }
    }
    // Up to here only locals have changed, so a tag cut off by the end of the data can be read
    // again from its start.
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    if (m_nControls >= HTML_MAX_CONTROLS)
        return 0;
    const int nForm = m_nForms;
    const int nIndex = m_nControls;
    CFormElement* pControl = nullptr;
    switch (nType) {
    case T_TEXT:
    case T_PASSWORD:
        // A missing SIZE and a SIZE of 0 both give 120.
        pControl = new CFormEdit(nForm, nIndex, strName, nSize ? nSize : 120, nMaxLength, nType == T_PASSWORD,
                                 strValue);
        break;
    case T_CHECKBOX:
        pControl = new CFormCheckBox(nForm, nIndex, strName, bChecked,
                                     strValue.IsEmpty() ? "ON" : strValue.GetString());
        break;
    case T_RADIO: {
        BOOL bEarlier = FALSE;
        // Looks for earlier buttons of the same form and name, and switches them off if the new
        // one is checked, so the last CHECKED in a group wins.
        for (int i = 0; i < m_nControls; ++i) {
            auto* pRadio = dynamic_cast<CFormRadioButton*>(m_apControls[static_cast<size_t>(i)].get());
            if (!pRadio || pRadio->GetFormIndex() != nForm || strName != pRadio->GetName())
                continue;
            bEarlier = TRUE;
            if (bChecked)
                pRadio->SetCheck(FALSE);
        }
        auto* pRadio = new CFormRadioButton(nForm, nIndex, strName, bChecked,
                                            strValue.IsEmpty() ? strName.GetString() : strValue.GetString());
        StoreControl(pRadio, m_nTagOffset);
        AddControlItem(nIndex);
        // The first button of a group is switched on even without CHECKED. With A plain, B checked
        // and C plain, A goes on, B turns it off, and C stays off.
        if (!bEarlier)
            pRadio->SetCheck(TRUE);
        PlaceControl(nIndex);
        return TAG_CONSUMED;
    }
    case T_RESET:
    case T_SUBMIT:
        pControl = new CFormButton(nForm, nIndex, strName, nType == T_RESET ? 1 : 0,
                                   strValue.IsEmpty() ? (nType == T_RESET ? "Reset" : "Submit")
                                                      : strValue.GetString());
        break;
    case T_HIDDEN:
        // A hidden input is stored so that it has an index and a tag offset, but it gets no item.
        StoreControl(new CFormElement(nForm, nIndex, strName, strValue), m_nTagOffset);
        PlaceControl(nIndex);
        return TAG_CONSUMED;
    case T_IMAGE: {
        // An image input needs room in the table of embedded objects as well as in that of
        // controls.
        if (m_nEmbedded >= HTML_MAX_EMBEDDED)
            return 0;
        std::unique_ptr<CUrl> pUrl = ResolveUrl(strSrc);
        if (!pUrl)
            return 0;
        // The image is given nIndex before its control exists, so no other control may be stored
        // before the StoreControl below.
        const int e = MakeEmbedded(std::move(pUrl), nAlign, EMBEDDED_FORM_IMAGE, nIndex, m_nTagOffset);
        CWebObject* pObject = m_apEmbedded[static_cast<size_t>(e)].get();
        // While the size is unknown, the page is flagged as waiting and m_nNextEmbedded stays on
        // this image. Once it is known, the image is placed and the index moves past it.
        if (pObject && pObject->IsSizePending()) {
            m_nPageFlags |= PF_WAIT_SIZE;
            m_nNextEmbedded = e;
        } else {
            PlaceImage(e);
            m_nPageFlags &= ~PF_WAIT_SIZE;
            m_nNextEmbedded = e + 1;
        }
        StoreControl(new CFormImage(nForm, nIndex, strName), m_nTagOffset);
        PlaceControl(nIndex);
        return TAG_CONSUMED;
    }
    }
    // Text, password, check box, reset and submit controls meet here; radio, hidden and image
    // inputs have returned above.
    StoreControl(pControl, m_nTagOffset);
    AddControlItem(nIndex);
    PlaceControl(nIndex);
    return TAG_CONSUMED;
}

int CHtmlPage::OnTextArea() {
    if (m_nNextControl < m_nControls || m_nTagOffset < m_nReadUpTo) {
        const int k = FindControlByTag(m_nTagOffset);
        if (k >= 0 || m_nTagOffset < m_nReadUpTo) {
            // It made no control before: its text is page text.
            if (k < 0)
                return SkipToTagEnd();
            // Its text is passed over as the first pass took it: from the tag's end to the next '<'.
            const char* pText = FindChar(m_pCur, '>');
            if (!pText)
                return TAG_INCOMPLETE;
            ++pText;
            while (pText < m_pEnd && (*pText == '\r' || *pText == '\n'))
                ++pText;
            const char* pLt = FindChar(pText, '<');
            // Once all data is in, no '>' can follow any more, so its absence no longer holds the
            // page up.
            if (!pLt || (!m_bAllData && !FindChar(pLt, '>')))
                return TAG_INCOMPLETE;
            AddControlItem(k);
            PlaceControl(k);
            m_nNextControl = k + 1;
            // Reading goes on at the '<' itself, so the tag that ends the text is still handled as
            // a tag.
            m_pCur = pLt;
            return TAG_CONSUMED;
        }
    }
    CString strName;
    int nRows = 1, nCols = 60;
    while (ReadAttribute()) {
        if (!m_szAttrValue[0])
            continue;
        if (AttributeIs("NAME"))
            strName = m_szAttrValue;
        else if (AttributeIs("COLS"))
            nCols = ValueAsInt();
        else if (AttributeIs("ROWS"))
            nRows = ValueAsInt();
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    // A row or column count of 0 or less makes no control. On a later pass such a tag is
    // recognised by having no record.
    if (nRows <= 0 || nCols <= 0 || m_nControls >= HTML_MAX_CONTROLS)
        return 0;
    // AtTagEnd has just confirmed that m_pCur stands on the tag's '>', so the text starts one
    // character on.
    const char* pText = m_pCur + 1;
    while (pText < m_pEnd && (*pText == '\r' || *pText == '\n'))
        ++pText;
    if (pText >= m_pEnd)
        return TAG_INCOMPLETE;
    // The tag that ends the text is passed over with it: it must have arrived whole too.
    const char* pLt = FindChar(pText, '<');
    if (!pLt || (!m_bAllData && !FindChar(pLt, '>')))
        return TAG_INCOMPLETE;
    // The text is copied because the page data has no terminator where the text stops.
    const std::string strText(pText, static_cast<size_t>(pLt - pText));
    const int nIndex = m_nControls;
    StoreControl(new CFormEdit(m_nForms, nIndex, strName, nRows, nCols, strText.c_str()), m_nTagOffset);
    AddControlItem(nIndex);
    PlaceControl(nIndex);
    m_pCur = pLt;
    return TAG_CONSUMED;
}

int CHtmlPage::OnSelect(BOOL bEnd) {
    if (bEnd) {
        // The list takes its place once its options are known, on a later pass too, where it keeps the
        // choices made in it.
        if (m_pCurSelect) {
            if (!m_pCurSelect->m_bClosed) {
                m_pCurSelect->Close();
                m_pCurSelect->Reset();
            }
            PlaceControl(m_pCurSelect->m_nIndex);
        }
        m_pCurSelect = nullptr;
        return TAG_CONSUMED;
    }
    if (m_nNextControl < m_nControls || m_nTagOffset < m_nReadUpTo) {
        const int k = FindControlByTag(m_nTagOffset);
        if (k >= 0) {
            AddControlItem(k);
            m_nNextControl = k + 1;
            // The list found becomes the open one again, so the OPTION tags that follow have a
            // list and the end tag can place it.
            m_pCurSelect = dynamic_cast<CFormSelect*>(m_apControls[static_cast<size_t>(k)].get());
            return SkipToTagEnd();
        }
        if (m_nTagOffset < m_nReadUpTo)
            return SkipToTagEnd();
    }
    CString strName;
    int nSize = 0;
    BOOL bMultiple = FALSE;
    while (ReadAttribute()) {
        // MULTIPLE counts without a value, so it comes before the test that drops empty ones.
        if (AttributeIs("MULTIPLE"))
            bMultiple = TRUE;
        else if (!m_szAttrValue[0])
            continue;
        else if (AttributeIs("NAME") && strName.IsEmpty())
            strName = m_szAttrValue;
        else if (AttributeIs("SIZE"))
            nSize = ValueAsInt();
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    if (m_nControls >= HTML_MAX_CONTROLS)
        return 0;
    const int nIndex = m_nControls;
    auto* pSelect = new CFormSelect(m_nForms, nIndex, strName, nSize, bMultiple);
    StoreControl(pSelect, m_nTagOffset);
    // The table owns the list; m_pCurSelect only points to it until the end tag clears it. The
    // item is added now, but the list is placed only at that end tag.
    m_pCurSelect = pSelect;
    AddControlItem(nIndex);
    return TAG_CONSUMED;
}

// Needs an open SELECT, since m_pCurSelect is used without a test.
int CHtmlPage::OnOption(BOOL& bSkip) {
    BOOL bSelected = FALSE;
    CString strValue;
    while (ReadAttribute()) {
        // A VALUE that is given but empty is kept as "\r", which tells it apart from an option
        // with no VALUE, whose string stays empty.
        if (AttributeIs("SELECTED"))
            bSelected = TRUE;
        else if (AttributeIs("VALUE") && strValue.IsEmpty())
            strValue = m_szAttrValue[0] ? m_szAttrValue : "\r";
    }
    if (!AtTagEnd())
        return TAG_INCOMPLETE;
    const char* p = m_pCur + 1;
    while (p < m_pEnd && *p == ' ')
        ++p;
    if (p >= m_pEnd)
        return TAG_INCOMPLETE;
    // The option's text runs to the next '<', whatever tag that opens, so an OPTION needs no end
    // tag.
    const char* pLt = FindChar(p, '<');
    if (!pLt)
        return TAG_INCOMPLETE;
    // On a later pass the list is closed already, so the text is only passed over and no option is
    // added twice. An option directly followed by a tag adds nothing.
    if (!m_pCurSelect->m_bClosed && pLt != p) {
        const char* pLast = pLt;
        // Line ends and spaces are cut from the end of the text: "Red \r\n" becomes "Red".
        while (pLast > p && (pLast[-1] == '\r' || pLast[-1] == '\n' || pLast[-1] == ' '))
            --pLast;
        char buf[1024];
        // Text made only of line ends is trimmed to nothing and skips the copy, so the buffer must
        // already be an empty string.
        buf[0] = '\0';
        if (pLast > p)
            CopyText(buf, sizeof(buf), p, static_cast<int>(pLast - p));
        m_pCurSelect->AddOption(buf, strValue, bSelected);
    }
    // The '<' is left to be read as the start of the next tag.
    m_pCur = pLt;
    bSkip = FALSE;
    return TAG_CONSUMED;
}

int CHtmlPage::OnIsIndex() {
    int k = -1;
    if (m_nNextControl < m_nControls || m_nTagOffset < m_nReadUpTo) {
        k = FindControlByTag(m_nTagOffset);
        if (k < 0 && m_nTagOffset < m_nReadUpTo)
            return SkipToTagEnd();
    }
    if (k < 0) {
        // The attributes are read only to reach the end of the tag; their values are not used.
        while (ReadAttribute()) {
        }
        if (!AtTagEnd())
            return TAG_INCOMPLETE;
        if (m_nControls >= HTML_MAX_CONTROLS)
            return 0;
        // Indexes of FORM tags are never negative, so -1 ties the field to no form and ResetForm
        // passes it over when a form is reset.
        k = StoreControl(new CFormEdit(-1, m_nControls, "", 20, 1024, FALSE, ""), m_nTagOffset);
    }
    // The field stands on a line of its own, on the first pass as on later ones.
    ParagraphBreak();
    AddControlItem(k);
    PlaceControl(k);
    ParagraphBreak();
    // The next search starts after this field, whether it was just made or found again.
    m_nNextControl = k + 1;
    return SkipToTagEnd();
}
