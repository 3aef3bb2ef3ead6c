// Fuzz target for the gopher reply parser and the Gopher+ block parser: no crash on any bytes, the same
// events in one piece, split in two and byte by byte, every field within its cap, and the URL parser's
// parts read back from what the builder makes of them.
#include "Tolvex/GopherReplyParser.h"
#include "Tolvex/GopherUrl.h"
#include "Tolvex/PlusBlockParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool bCondition, const char* pszWhat, const std::string& strInput) {
    if (bCondition)
        return;
    fprintf(stderr, "invariant broken: %s\ninput: ", pszWhat);
    for (unsigned char c : strInput)
        fprintf(stderr, (c >= 0x20 && c < 0x7F && c != '\\') ? "%c" : "\\x%02x", c);
    fprintf(stderr, "\n");
    abort();
}

class CEvents : public CGopherReplySink {
public:
    void OnDirectoryItem(const CString (&fields)[GOPHER_FIELDS]) override {
        s += "I";
        for (const CString& f : fields) {
            if (f.GetLength() > GOPHER_FIELD_MAX)
                bOverCap = true;
            s += f.str() + '\x1f';
        }
    }
    void OnTextLine(const CString& strLine) override { s += "L" + strLine.str() + '\x1f'; }
    void OnView(const CString& strView) override { s += "V" + strView.str() + '\x1f'; }
    void OnPhoneEnd() override { s += "E"; }

    std::string s;
    bool bOverCap = false;
};

std::string Parse(int nKind, BOOL bAttributes, BOOL bSkip, const std::string& strData, size_t nPiece,
                  bool& bOverCap) {
    CGopherReplyParser parser;
    CEvents events;
    parser.Reset(nKind, bAttributes, bSkip);
    for (size_t nAt = 0; nAt < strData.size(); nAt += nPiece)
        parser.Feed(strData.data() + nAt, static_cast<int>(std::min(nPiece, strData.size() - nAt)), events);
    parser.Finish(events);
    bOverCap |= events.bOverCap;
    return events.s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0)
        return 0;
    // The first byte chooses the way the reply is read; the rest is the reply.
    static const int kKinds[] = {GOPHER_KIND_DIRECTORY, GOPHER_KIND_SEARCH, GOPHER_KIND_TEXT,
                                 GOPHER_KIND_PHONE, GOPHER_KIND_FILE};
    const int nKind = kKinds[pData[0] % 5];
    const BOOL bAttributes = (pData[0] & 0x10) != 0;
    const BOOL bSkip = (pData[0] & 0x20) != 0;
    const std::string strData(reinterpret_cast<const char*>(pData) + 1, nSize - 1);

    bool bOverCap = false;
    const std::string strWhole = Parse(nKind, bAttributes, bSkip, strData, strData.size() + 1, bOverCap);
    Check(!bOverCap, "a field beyond its cap", strData);
    Check(Parse(nKind, bAttributes, bSkip, strData, 1, bOverCap) == strWhole, "byte by byte differs",
          strData);
    Check(Parse(nKind, bAttributes, bSkip, strData, 7, bOverCap) == strWhole, "pieces of 7 differ", strData);

    CPlusBlockParser whole, split;
    whole.Feed(strData.data(), static_cast<int>(strData.size()));
    for (size_t i = 0; i < strData.size(); ++i)
        split.Feed(strData.data() + i, 1);
    Check(whole.m_strInfo == split.m_strInfo && whole.m_strAdmin == split.m_strAdmin &&
              whole.m_strViews == split.m_strViews && whole.m_strAbstract == split.m_strAbstract,
          "Gopher+ blocks differ by split", strData);

    // A URL built from the bytes as a selector reads back to the same selector (a TAB never is one).
    std::string strSelector;
    for (char ch : strData)
        if (ch != '\t' && ch != '\0')
            strSelector += ch;
    const CString strUrl = BuildGopherUrl("h", "70", '1', CString(strSelector), "");
    CGopherUrlParts parts;
    ParseGopherUrl(strUrl, parts);
    Check(parts.strSelector.str() == strSelector, "a built URL does not read back", strData);
    CGopherUrlParts any;
    ParseGopherUrl(CString(strData), any);
    return 0;
}
