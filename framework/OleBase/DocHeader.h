// The document header: a 32-bit value and three strings (URL, host, title) that open every program's
// document archive and every "Contents" stream the programs hand to one another.
#pragma once

#include "platform/classlib/Archive.h"
#include "platform/classlib/String.h"

// The value as four little-endian bytes.
void WriteArchiveLong(CArchive& ar, LONG lValue);
// Three archive strings, in order.
void WriteArchiveStrings(CArchive& ar, const CString& str1, const CString& str2, const CString& str3);
void ReadArchiveStrings(CArchive& ar, CString& str1, CString& str2, CString& str3);

class CDocHeader {
public:
    // Writes the value as 32 bits, then URL, host and title.
    void Store(CArchive& ar) const;
    // Reads one value byte and a string. An empty string is the rest of a 32-bit value: two more bytes
    // are skipped and URL, host and title follow. Otherwise the string is the URL (the short form with
    // a one-byte value) and host and title follow. So every value below 256 reads back. Data that ends
    // early raises the archive's end-of-file exception; the fields are then left as they were.
    void Load(CArchive& ar);

    LONG m_lValue = 0; // after a load: the first byte read
    CString m_strURL;
    CString m_strHost;
    CString m_strTitle;
};
