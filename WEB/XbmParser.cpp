// CXbmParser: the tokenizer, the numbers and the grammar's states.
#include "WEB/XbmParser.h"

namespace {

// Reads X bitmap text piece by piece and reports its size and its set bits to a sink. Parse asks
// NextToken for one token at a time and compares its kind with the single kind expected next; a
// mismatch fails the parse for good. The position, the expected kind and the pixel position are
// members, so a call that runs out of data can be continued by the next. Each call must therefore
// get the whole text from its beginning, not just the new part.
bool IsLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool IsHexDigit(char ch) {
    return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
}

// Characters that make up a word of the text.
bool IsWordChar(char ch) {
    // With '#' among them, "#define" comes out as one word.
    return IsLetter(ch) || IsDigit(ch) || ch == '_' || ch == '#' || ch == '/';
}

// A character is its own kind; control characters are put past the byte range, so that none is taken
// for "more data" or for one of the kinds the grammar expects.
int CharacterKind(char ch) {
    const int n = static_cast<unsigned char>(ch);
    // A zero byte gives 0x100 instead of TOKEN_MORE, and 0x07 gives 0x107 instead of
    // TOKEN_SEPARATOR.
    return n < 0x20 ? 0x100 + n : n;
}

bool EndsWith(const CString& str, const char* pszEnd) {
    const std::string& s = str.str();
    const std::string end(pszEnd);
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int CXbmParser::NextToken(const char* pData, int nLength) {
    const int nStart = m_nPos;
    int nPos = m_nPos;
    while (nPos < nLength && IsSpace(pData[nPos]))
        ++nPos;
    if (nPos >= nLength)
        return TOKEN_MORE;
    const int nTokenStart = nPos;
    const char ch = pData[nPos++];
    // Separators need no look at the next character, so a "}" that is the very last byte still
    // ends the array.
    if (ch == ',' || ch == '}') {
        m_strToken = CString(std::string(1, ch));
        m_nPos = nPos;
        return TOKEN_SEPARATOR;
    }
    if (!IsWordChar(ch)) {
        m_strToken = CString(std::string(1, ch));
        m_nPos = nPos;
        return CharacterKind(ch);
    }
    while (nPos < nLength && IsWordChar(pData[nPos]))
        ++nPos;
    // More of the word may still come.
    if (nPos >= nLength) {
        // If the data stops after "0x1", the next piece may begin with "f". Taking the word now
        // would split 0x1f into two tokens, so it is read again from the start when more has come.
        m_nPos = nStart;
        return TOKEN_MORE;
    }
    m_nPos = nPos;
    m_strToken = CString(std::string(pData + nTokenStart, static_cast<size_t>(nPos - nTokenStart)));
    const std::string& s = m_strToken.str();
    if (s == "#define" || s == "static")
        return TOKEN_STATEMENT;
    if (s == "unsigned" || s == "char")
        return TOKEN_TYPE;
    // Of the characters that can begin a word only '#' gets here: "#include" is returned as '#',
    // which the grammar does not expect, so the parse fails.
    if (!IsLetter(s[0]) && !IsDigit(s[0]) && s[0] != '_' && s[0] != '/')
        return CharacterKind(s[0]);
    bool bDecimal = true;
    for (char c : s)
        bDecimal = bDecimal && IsDigit(c);
    if (bDecimal)
        return TOKEN_NUMBER;
    // "0x1F" is a number, while "0x" alone or "0x1G" falls through to a name and is refused where
    // a number is due.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        bool bHex = true;
        for (size_t i = 2; i < s.size(); ++i)
            bHex = bHex && IsHexDigit(s[i]);
        if (bHex)
            return TOKEN_NUMBER;
    }
    return TOKEN_NAME;
}

int CXbmParser::ParseNumber(const CString& strToken) {
    const std::string& s = strToken.str();
    // Saturates instead of overflowing: such a number is refused as a size and gives 8 bits anyway.
    constexpr int64_t kMax = 0x7FFFFFFF;
    int64_t n = 0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (size_t i = 2; i < s.size(); ++i) {
            const char c = s[i];
            // The last case takes the digit for 'A' to 'F' unchecked; NextToken has already made
            // sure of that. "0x1F" gives 1 * 16 + 15 = 31.
            const int d = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
            n = n * 16 + d;
            if (n > kMax)
                n = kMax;
        }
        return static_cast<int>(n);
    }
    for (char c : s) {
        if (!IsDigit(c))
            break;
        n = n * 10 + (c - '0');
        if (n > kMax)
            n = kMax;
    }
    return static_cast<int>(n);
}

void CXbmParser::SetBits(int nValue) {
    // Numbers beyond the last row are still read but paint nothing, so the sink gets no row
    // outside the bitmap.
    if (m_y >= m_nHeight)
        return;
    // The lowest bit is the leftmost pixel: 0x05 at the start of a row paints x = 0 and x = 2.
    // With a width of 10 the second number fills only x = 8 and 9, and its other six bits are
    // dropped.
    for (int nBit = 0; nBit < 8; ++nBit) {
        if ((nValue >> nBit) & 1)
            m_pSink->OnXbmPixel(m_x, m_y);
        if (++m_x >= m_nWidth) {
            // Each row starts on a number of its own.
            m_x = 0;
            ++m_y;
            return;
        }
    }
}

void CXbmParser::Parse(const char* pData, int nLength) {
    while (!m_bFailed && m_nExpect != EXPECT_DONE) {
        const int t = NextToken(pData, nLength);
        if (t == TOKEN_MORE)
            return;
        if (t != m_nExpect) {
            m_bFailed = TRUE;
            return;
        }
        switch (m_nExpect) {
        case TOKEN_STATEMENT:
            if (m_strToken == "#define") {
                m_nStatement = 2;
                m_nExpect = TOKEN_NAME;
            } else if (!m_bHaveSize) {
                // The array may not come before both sizes, as there would be no bitmap to paint
                // into.
                m_bFailed = TRUE;
            } else {
                m_nStatement = 3;
                m_nExpect = TOKEN_TYPE;
            }
            break;
        case TOKEN_TYPE:
            // "unsigned" keeps waiting for another type word and "char" ends the type, so both
            // "char" and "unsigned char" pass.
            m_nExpect = m_strToken == "char" ? TOKEN_NAME : TOKEN_TYPE;
            break;
        case TOKEN_NAME:
            m_strName = m_strToken;
            m_nExpect = m_nStatement == 3 ? static_cast<int>('[') : static_cast<int>(TOKEN_NUMBER);
            break;
        case TOKEN_NUMBER:
            if (m_nStatement == 3) {
                SetBits(ParseNumber(m_strToken));
                m_nExpect = TOKEN_SEPARATOR;
                break;
            }
            // Set before the early exit below, so that a define read after the size is known still
            // leads on to the next statement.
            m_nExpect = TOKEN_STATEMENT;
            // Once the bitmap exists its size stays.
            if (m_bHaveSize)
                break;
            // The two sizes may come in either order; defines with other endings, such as a hot
            // spot, are read and ignored.
            if (EndsWith(m_strName, "_width"))
                m_nWidth = ParseNumber(m_strToken);
            else if (EndsWith(m_strName, "_height"))
                m_nHeight = ParseNumber(m_strToken);
            // Both start at -1, so this holds only once each has been given. 16384 by 4096 is
            // exactly 2^26 pixels and passes; 16384 by 4097 is refused.
            if (m_nWidth >= 0 && m_nHeight >= 0) {
                if (m_nWidth == 0 || m_nHeight == 0 || m_nWidth > MAX_SIDE || m_nHeight > MAX_SIDE ||
                    int64_t(m_nWidth) * m_nHeight > MAX_PIXELS || !m_pSink->OnXbmSize(m_nWidth, m_nHeight)) {
                    m_bFailed = TRUE;
                    break;
                }
                m_bHaveSize = TRUE;
                m_x = m_y = 0;
            }
            break;
        case TOKEN_SEPARATOR:
            m_nExpect = m_strToken == "," ? TOKEN_NUMBER : EXPECT_DONE;
            break;
        case '[':
            m_nExpect = ']';
            break;
        case ']':
            m_nExpect = '=';
            break;
        case '=':
            m_nExpect = '{';
            break;
        case '{':
            m_nExpect = TOKEN_NUMBER;
            break;
        default:
            m_bFailed = TRUE;
            break;
        }
    }
}
