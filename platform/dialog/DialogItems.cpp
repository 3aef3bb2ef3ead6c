// The dialog item functions: texts, numbers and check states of a dialog's controls by id, messages to
// them, and the tab and group order.
#include "platform/dialog/WinDialog.h"

#include "platform/classlib/String.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// The control when it is a child of the dialog, else null.
HWND ChildOf(HWND hDlg, HWND hCtl) {
    if (!hCtl)
        return nullptr;
    // GetParent names the immediate parent, so a window nested deeper in the dialog gives null.
    // GetNextDlgTabItem then starts afresh, and GetNextDlgGroupItem returns null.
    return GetParent(hCtl) == hDlg ? hCtl : nullptr;
}

} // namespace

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    HWND hCtl = GetDlgItem(hDlg, nIDDlgItem);
    return hCtl ? SetWindowText(hCtl, lpString) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    // Emptied first, so that a missing control leaves an empty string and not the buffer's old
    // contents.
    if (lpString && cchMax > 0)
        lpString[0] = '\0';
    HWND hCtl = GetDlgItem(hDlg, nIDDlgItem);
    return hCtl ? static_cast<UINT>(GetWindowText(hCtl, lpString, cchMax)) : 0;
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    CString str;
    // The same bits print in two ways: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
    if (bSigned)
        str.Format("%d", static_cast<int>(uValue));
    else
        str.Format("%u", uValue);
    return SetDlgItemText(hDlg, nIDDlgItem, str);
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    // Set to FALSE before anything can return early. A result of 0 may be a real zero or a
    // failure, and only this flag tells them apart.
    if (lpTranslated)
        *lpTranslated = FALSE;
    char szText[64];
    HWND hCtl = GetDlgItem(hDlg, nIDDlgItem);
    if (!hCtl)
        return 0;
    // Longer texts cannot be numbers of 32 bits.
    if (GetWindowTextLength(hCtl) >= static_cast<int>(sizeof(szText)))
        return 0;
    GetWindowText(hCtl, szText, sizeof(szText));
    const char* p = szText;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return 0;
    // strtoull accepts a minus sign and wraps the value round, so "-5" has to be refused before
    // the conversion.
    if (!bSigned && *p == '-')
        return 0;
    char* pEnd = nullptr;
    // strtoll and strtoull set errno on overflow but do not clear it, so an old ERANGE would look
    // like a failure.
    errno = 0;
    long long n = bSigned ? std::strtoll(p, &pEnd, 10) : static_cast<long long>(std::strtoull(p, &pEnd, 10));
    if (pEnd == p || errno == ERANGE)
        return 0;
    // Blanks may follow the number but nothing else may: "12 " is 12, while "12a" fails.
    while (*pEnd == ' ' || *pEnd == '\t')
        ++pEnd;
    if (*pEnd)
        return 0;
    // An unsigned value above the range of long long has become negative in the cast, which n < 0
    // catches: 18446744073709551615 arrives as -1.
    if (bSigned ? (n < INT_MIN || n > INT_MAX) : (n < 0 || n > static_cast<long long>(UINT_MAX)))
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    return static_cast<UINT>(n);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND hCtl = GetDlgItem(hDlg, nIDButton);
    if (!hCtl)
        return FALSE;
    SendMessage(hCtl, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

// A missing control reads as 0, the same as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND hCtl = GetDlgItem(hDlg, nIDButton);
    return hCtl ? static_cast<UINT>(SendMessage(hCtl, BM_GETCHECK, 0, 0)) : 0;
}

// Ids in the range that have no control are skipped. An nIDCheckButton outside the range unchecks
// the whole range.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    if (!IsWindow(hDlg))
        return FALSE;
    for (int nID = nIDFirstButton; nID <= nIDLastButton; ++nID)
        if (HWND hCtl = GetDlgItem(hDlg, nID))
            SendMessage(hCtl, BM_SETCHECK, nID == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND hCtl = GetDlgItem(hDlg, nIDDlgItem);
    return hCtl ? SendMessage(hCtl, Msg, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> children;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    if (children.empty())
        return nullptr;
    const int n = static_cast<int>(children.size());
    // Stays -1 when hCtl is null or no child; the search then begins at the first child, or at the
    // last when going back.
    int nStart = -1;
    hCtl = ChildOf(hDlg, hCtl);
    for (int i = 0; i < n; ++i)
        if (children[static_cast<size_t>(i)] == hCtl)
            nStart = i;
    for (int k = 1; k <= n; ++k) {
        // The extra + n keeps the index from going negative: with 4 children, one step back from 0
        // is -1, then 3. At k == n the search reaches the starting control itself.
        int i = nStart < 0 ? (bPrevious ? n - k : k - 1) : ((nStart + (bPrevious ? -k : k)) % n + n) % n;
        HWND h = children[static_cast<size_t>(i)];
        DWORD dw = GetWindowStyle(h);
        if ((dw & WS_TABSTOP) && (dw & WS_VISIBLE) && !(dw & WS_DISABLED))
            return h;
    }
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    hCtl = ChildOf(hDlg, hCtl);
    if (!hCtl)
        return nullptr;
    // The group: from the nearest control with WS_GROUP at or before hCtl to the next one.
    std::vector<HWND> children;
    for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    size_t nPos = 0;
    while (children[nPos] != hCtl)
        ++nPos;
    size_t nFirst = nPos;
    while (nFirst > 0 && !(GetWindowStyle(children[nFirst]) & WS_GROUP))
        --nFirst;
    // Starts after hCtl, because a WS_GROUP on hCtl itself opens its group and does not end it.
    size_t nEnd = nPos + 1;
    while (nEnd < children.size() && !(GetWindowStyle(children[nEnd]) & WS_GROUP))
        ++nEnd;
    const size_t nCount = nEnd - nFirst;
    for (size_t k = 1; k < nCount; ++k) {
        size_t nOffset = nPos - nFirst;
        // Adding nCount before subtracting k keeps the unsigned value from wrapping. In a group at
        // indexes 2 to 4, one step back from 2 is (0 + 3 - 1) % 3 = 2, so index 4.
        size_t i = nFirst + (bPrevious ? (nOffset + nCount - k) % nCount : (nOffset + k) % nCount);
        DWORD dw = GetWindowStyle(children[i]);
        if ((dw & WS_VISIBLE) && !(dw & WS_DISABLED))
            return children[i];
    }
    return hCtl;
}
