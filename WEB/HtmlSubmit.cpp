// CHtmlPage's form submission: the controls of one form as form-urlencoded pairs, sent as the query of a
// GET or the body of a POST.
#include "WEB/HtmlPage.h"

#include "WEB/FormElement.h"
#include "WEB/Url.h"
#include "WEB/WebObject.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Turns the controls of one form into name=value pairs joined by '&' and asks the site to open the
// resulting URL. SubmitForm walks the page's controls in array order and passes names and text
// values through UrlEncode before joining them, so a '&' or '=' inside a value cannot split a
// pair. The finished data then goes either behind a '?' in the target or to the site as a separate
// body.
CString CHtmlPage::UrlEncode(const char* pszText) {
    static const char SPECIAL[] = "+<>\"#%{}|\\^~[]`;/?:@=&";
    CString strOut;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText ? pszText : ""); *p; ++p) {
        // A literal '+' becomes %2B here, because a bare '+' in the output stands for a space. The
        // space itself passes this test and is handled by the next branch. Byte 0xE9 gives %E9,
        // which with its terminator fills sz exactly.
        if (*p < 32 || *p > 127 || std::strchr(SPECIAL, *p)) {
            char sz[4];
            std::snprintf(sz, sizeof sz, "%%%02X", *p);
            strOut += sz;
        } else if (*p == ' ') {
            strOut += '+';
        } else {
            strOut += static_cast<char>(*p);
        }
    }
    return strOut;
}

// nControl is compared with indexes into m_apControls and only decides whether a button adds its
// pair; the other kinds are sent whatever its value.
void CHtmlPage::SubmitForm(int nForm, int nControl) {
    if (nForm < 0 || nForm >= HTML_MAX_FORMS)
        return;
    CString strData;
    auto addPair = [&](const char* pszName, const char* pszValue) {
        strData += UrlEncode(pszName) + "=" + UrlEncode(pszValue) + "&";
    };
    for (int i = 0; i < m_nControls; ++i) {
        CFormElement* pControl = m_apControls[static_cast<size_t>(i)].get();
        if (!pControl || pControl->GetFormIndex() != nForm || !*pControl->GetName())
            continue;
        switch (pControl->GetKind()) {
        case FORM_HIDDEN:
        case FORM_TEXT: {
            const char* pszValue = pControl->GetValue();
            addPair(pControl->GetName(), pszValue ? pszValue : "");
            break;
        }
        case FORM_BUTTON:
            if (i == nControl && static_cast<CFormButton*>(pControl)->m_nType == 0)
                addPair(pControl->GetName(), pControl->GetValue());
            break;
        case FORM_CHECKBOX:
        case FORM_RADIO:
            if (static_cast<CFormCheckElement*>(pControl)->GetCheck())
                addPair(pControl->GetName(), pControl->GetValue());
            break;
        case FORM_SELECT: {
            auto* pSelect = static_cast<CFormSelect*>(pControl);
            char szValue[1024];
            if (pSelect->GetNextValue(nullptr))
                while (pSelect->GetNextValue(szValue))
                    addPair(pControl->GetName(), szValue);
            break;
        }
        case FORM_IMAGE: {
            auto* pImage = static_cast<CFormImage*>(pControl);
            if (!pImage->m_bClicked)
                break;
            // The suffixes follow the escaped name, so addPair does not fit: "map" clicked at 12,7
            // gives map.x=12&map.y=7&.
            const CString strName = UrlEncode(pControl->GetName());
            CString strPoint;
            strPoint.Format("%s.x=%d&%s.y=%d&", strName.GetString(), static_cast<int>(pImage->m_ptClick.x),
                            strName.GetString(), static_cast<int>(pImage->m_ptClick.y));
            strData += strPoint;
            break;
        }
        default:
            break;
        }
    }
    if (!strData.IsEmpty())
        strData = strData.Left(strData.GetLength() - 1);

    const int nMethod = m_abFormGet[nForm];
    if (nMethod != 0 && nMethod != 1)
        return;
    CString strTarget = m_astrFormAction[nForm];
    // An empty action submits to the owner's own URL.
    if (strTarget.IsEmpty() && m_pOwner && m_pOwner->GetUrl() && m_pOwner->GetUrl()->GetText())
        strTarget = m_pOwner->GetUrl()->GetText();
    if (nMethod == 1)
        strTarget += "?" + strData;
    const CUrl* pBase = m_pBaseUrl ? m_pBaseUrl.get() : (m_pOwner ? m_pOwner->GetUrl() : nullptr);
    auto pUrl = std::make_unique<CUrl>(pBase, strTarget);
    if (!pUrl->IsValid())
        return;
    // Ownership of pUrl passes to the site. GET data is already in the URL, so only a POST hands
    // over a body.
    if (CWebObjectSite* pSite = CWebObject::GetSite())
        pSite->OpenURL(std::move(pUrl), nMethod == 0, nMethod == 0 ? strData : CString());
}
