// The document header's writer and its reader of both forms.
#include "framework/OleBase/DocHeader.h"

void WriteArchiveLong(CArchive& ar, LONG lValue) {
    ar << lValue;
}

void WriteArchiveStrings(CArchive& ar, const CString& str1, const CString& str2, const CString& str3) {
    ar << str1 << str2 << str3;
}

void ReadArchiveStrings(CArchive& ar, CString& str1, CString& str2, CString& str3) {
    ar >> str1 >> str2 >> str3;
}

void CDocHeader::Store(CArchive& ar) const {
    WriteArchiveLong(ar, m_lValue);
    WriteArchiveStrings(ar, m_strURL, m_strHost, m_strTitle);
}

void CDocHeader::Load(CArchive& ar) {
    BYTE byValue = 0;
    CString strFirst;
    ar >> byValue >> strFirst;
    CString strURL, strHost, strTitle;
    // Store writes the value 1 as the bytes 01 00 00 00: the first becomes byValue, the second
    // reads as the length of an empty string, and the two left are skipped here. In the short form
    // the URL's length stands in that second place, so strFirst holds text.
    if (strFirst.IsEmpty()) {
        BYTE byRest = 0;
        ar >> byRest >> byRest;
        ReadArchiveStrings(ar, strURL, strHost, strTitle);
    } else {
        strURL = strFirst;
        ar >> strHost >> strTitle;
    }
    m_lValue = byValue;
    m_strURL = strURL;
    m_strHost = strHost;
    m_strTitle = strTitle;
}
