// CString: the class library's byte string.
#include "platform/classlib/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Implements an editable byte string on top of one std::string, adding int lengths and indexes, -1
// for not found, and clamping of most out-of-range counts. Except for a format, a null C string
// argument is taken as empty text. Letter case and white space are decided by ASCII rules alone,
// so other bytes pass through unchanged whatever the locale. Text written through GetBuffer needs
// a ReleaseBuffer call afterwards to set the length again.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// A fixed list rather than the C library's isspace, so the answer does not depend on the locale or
// on the sign of char.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

CString& CString::operator=(const char* psz) {
    m_str = psz ? psz : "";
    return *this;
}

CString& CString::operator=(char ch) {
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& s) {
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(const char* psz) {
    if (psz)
        m_str += psz;
    return *this;
}

CString& CString::operator+=(char ch) {
    m_str += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.m_str + b.m_str);
}
CString operator+(const CString& a, const char* b) {
    return CString(a.m_str + (b ? b : ""));
}
CString operator+(const char* a, const CString& b) {
    return CString((a ? a : "") + b.m_str);
}
CString operator+(const CString& a, char b) {
    return CString(a.m_str + b);
}
CString operator+(char a, const CString& b) {
    return CString(std::string(1, a) + b.m_str);
}

// strcmp stops at the first NUL, so bytes after an embedded NUL do not count here, though
// operator== on two CStrings does compare them.
int CString::Compare(const char* psz) const {
    return std::strcmp(m_str.c_str(), psz ? psz : "");
}

int CString::CompareNoCase(const char* psz) const {
    // Bytes are compared unsigned, so those above 127 sort after the ASCII letters even where char
    // is signed.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
        unsigned char cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // The bytes are equal at this point, so a zero means both texts ended together.
        if (ca == 0)
            return 0;
    }
}

CString CString::Mid(int nFirst) const {
    // A start past the end makes this count negative, which the two-argument form turns into an
    // empty result.
    return Mid(nFirst, GetLength() - std::max(nFirst, 0));
}

CString CString::Mid(int nFirst, int nCount) const {
    // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "hello" is "hel".
    nFirst = std::max(nFirst, 0);
    nCount = std::max(nCount, 0);
    if (nFirst >= GetLength())
        return CString();
    // Limits the count by what is left rather than adding start and count, which could overflow:
    // Mid(3, 10) of "hello" takes 2 bytes, "lo".
    nCount = std::min(nCount, GetLength() - nFirst);
    return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const {
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const {
    // The clamp keeps the start position below from wrapping round, which would make substr throw.
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(nCount)));
}

CString CString::SpanIncluding(const char* pszCharSet) const {
    // With no byte outside the set, n is npos and substr returns the whole text. "12ab" with the
    // set "0123456789" gives "12".
    size_t n = m_str.find_first_not_of(pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
    // An empty or null set matches nothing, so the whole text is returned.
    size_t n = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

void CString::MakeUpper() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiUpper);
}
void CString::MakeLower() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), AsciiLower);
}
void CString::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
}

void CString::TrimLeft() {
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
}

void CString::TrimRight() {
    size_t n = m_str.size();
    while (n > 0 && IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
}

void CString::TrimLeft(char chTarget) {
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == chTarget)
        ++i;
    m_str.erase(0, i);
}

void CString::TrimRight(char chTarget) {
    size_t n = m_str.size();
    while (n > 0 && m_str[n - 1] == chTarget)
        --n;
    m_str.resize(n);
}

void CString::TrimLeft(const char* pszTargets) {
    size_t i = m_str.find_first_not_of(pszTargets ? pszTargets : "");
    // npos means that each byte is in the set, so all of them go.
    m_str.erase(0, i == std::string::npos ? m_str.size() : i);
}

void CString::TrimRight(const char* pszTargets) {
    size_t i = m_str.find_last_not_of(pszTargets ? pszTargets : "");
    // The position found is the last byte to keep, hence the + 1.
    m_str.resize(i == std::string::npos ? 0 : i + 1);
}

int CString::Replace(char chOld, char chNew) {
    int n = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew) {
    // An empty search text would match at every position and the loop below would never end.
    if (!pszOld || !*pszOld)
        return 0;
    // Copies, since either argument may point into this string, which changes in the loop.
    std::string from(pszOld), to(pszNew ? pszNew : "");
    int n = 0;
    size_t pos = 0;
    while ((pos = m_str.find(from, pos)) != std::string::npos) {
        m_str.replace(pos, from.size(), to);
        // Skips the inserted text so that it is not searched again; replacing "a" with "aa" would
        // otherwise run forever. Matches do not overlap: "aa" to "b" turns "aaa" into "ba" and
        // returns 1.
        pos += to.size();
        ++n;
    }
    return n;
}

int CString::Remove(char ch) {
    size_t before = m_str.size();
    // std::remove only moves the kept bytes forward; erase then cuts off the leftover tail.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, char ch) {
    // An index past the end appends and a negative one inserts at the front.
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(m_str.begin() + nIndex, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz) {
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(nIndex), psz ? psz : "");
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
    nIndex = std::max(nIndex, 0);
    // erase stops at the end by itself when nCount is larger than what is left.
    if (nCount > 0 && nIndex < GetLength())
        m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
    return GetLength();
}

int CString::Find(char ch) const {
    return Find(ch, 0);
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* pszSub) const {
    return Find(pszSub, 0);
}

int CString::Find(const char* pszSub, int nStart) const {
    // Unlike the search for a char, a start equal to the length is allowed: an empty search text
    // is found there.
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub ? pszSub : "", static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* pszCharSet) const {
    size_t pos = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
    // The measuring pass uses up its argument list, so it runs on a copy and leaves args for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    // A negative count reports a formatting error; the old text is dropped rather than kept.
    if (n < 0) {
        m_str.clear();
        return;
    }
    // The count leaves out the terminator, hence the extra byte. Writing to a separate buffer
    // keeps this string intact while arguments that may point into it are read.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    m_str.assign(buf.data(), static_cast<size_t>(n));
}

char* CString::GetBuffer(int nMinBufLength) {
    // Only grows, never cuts. The added bytes are NULs and count in GetLength until ReleaseBuffer
    // is called.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength));
    return m_str.data();
}

char* CString::GetBufferSetLength(int nNewLength) {
    m_str.resize(static_cast<size_t>(std::max(nNewLength, 0)));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    // After GetBuffer(100) and writing "abc", a negative length measures up to the first NUL and
    // leaves 3 bytes.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(m_str.c_str()));
    // The limit means that this call can shorten the text but never extend it.
    m_str.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
}
