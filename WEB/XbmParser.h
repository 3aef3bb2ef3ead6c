// CXbmParser: the C text of an X bitmap, read as it arrives: two #define lines and a static array of bits.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <cstdint>

class CXbmParser {
public:
    // Larger sides, or more pixels in all, are refused: the bitmap must fit in memory.
    static constexpr int MAX_SIDE = 16384;
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 26;

    // Token kinds; any other single character is its own code.
    enum {
        TOKEN_MORE = 0,      // the data ends before the token does
        TOKEN_STATEMENT = 1, // "#define" or "static"
        TOKEN_TYPE = 4,      // "unsigned" or "char"
        TOKEN_NAME = 5,
        TOKEN_NUMBER = 6,
        TOKEN_SEPARATOR = 7, // "," or "}"
        EXPECT_DONE = 8,     // the array has ended: nothing more is read
    };

    class CSink {
    public:
        virtual ~CSink() = default;
        // Both sizes are known; FALSE fails the parse (no bitmap could be made).
        virtual BOOL OnXbmSize(int nWidth, int nHeight) = 0;
        // A set bit: the pixel is black.
        virtual void OnXbmPixel(int x, int y) = 0;
    };

    explicit CXbmParser(CSink* pSink) : m_pSink(pSink) {}

    // Reads on from where the last call stopped in the nLength bytes of the text so far.
    void Parse(const char* pData, int nLength);

    BOOL HasSize() const { return m_bHaveSize; }
    BOOL IsFailed() const { return m_bFailed; }
    BOOL IsDone() const { return m_nExpect == EXPECT_DONE; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Nothing more to read: the bitmap came from elsewhere.
    void SetDone() { m_nExpect = EXPECT_DONE; }
    void SetSize(int nWidth, int nHeight) {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        m_bHaveSize = TRUE;
    }

    // The next token at m_nPos, its text in m_strToken; TOKEN_MORE leaves m_nPos where it was.
    int NextToken(const char* pData, int nLength);
    static int ParseNumber(const CString& strToken);

private:
    void SetBits(int nValue);

    CSink* m_pSink; // not owned
    BOOL m_bHaveSize = FALSE;
    BOOL m_bFailed = FALSE;
    int m_nWidth = -1;
    int m_nHeight = -1;
    int m_x = 0;
    int m_y = 0;
    int m_nPos = 0;
    int m_nExpect = TOKEN_STATEMENT;
    int m_nStatement = 0;
    CString m_strToken;
    CString m_strName;
};
