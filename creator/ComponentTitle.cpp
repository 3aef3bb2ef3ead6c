// CComponentTitle: the rules that turn the wizard's texts into the new component's file name.
#include "creator/ComponentTitle.h"

#include <algorithm>

CString CComponentTitle::DefaultTitle(const CString& strUrl, const CString& strTypeName) {
    if (strUrl.IsEmpty())
        return strTypeName;
    CString strTitle = strUrl;
    for (char ch : {'<', '>', ':', '"', '/', '\\', '|'})
        strTitle.Replace(ch, '_');
    return strTitle;
}

CString CComponentTitle::WithExtension(const CString& strTitle, const CString& strExtension) {
    const int nDot = strTitle.ReverseFind('.');
    if (nDot >= 0 && strTitle.Mid(nDot).CompareNoCase(strExtension) == 0)
        return strTitle;
    return strTitle + strExtension;
}

CString CComponentTitle::FolderOf(const CString& strPath) {
    // Windows takes "/" for a separator as well; a relative POSIX path must keep its folder.
    const int nLast = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    return nLast < 0 ? CString() : strPath.Left(nLast + 1);
}

BOOL CComponentTitle::IsUsable(const CString& strTitle) {
    return !strTitle.IsEmpty() && strTitle[0] != '.';
}

BOOL CComponentTitle::IsFileName(const CString& strName) {
    for (int i = 0; i < strName.GetLength(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(strName[i]);
        if (ch < 0x20 || CString("\\/:*?\"<>|").Find(static_cast<char>(ch)) >= 0)
            return FALSE;
    }
    return TRUE;
}
