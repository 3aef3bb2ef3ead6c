// Reading help files of our own text format.
#include "platform/help/HelpFile.h"

#include "platform/kernel/Path.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

// "[123] title" or "[0x1F]": the context and the title, or false when the line is no header.
bool ParseHeader(const std::string& line, DWORD* pnContext, std::string* pTitle) {
    // The shortest header has three characters, such as "[5]". The outputs are written only on
    // success, so a refused line leaves the caller's values alone.
    if (line.size() < 3 || line[0] != '[')
        return false;
    size_t pos = 1;
    int nBase = 10;
    if (line.size() > 3 && line[1] == '0' && (line[2] == 'x' || line[2] == 'X')) {
        nBase = 16;
        pos = 3;
    }
    const size_t nFirstDigit = pos;
    unsigned long long nValue = 0;
    while (pos < line.size()) {
        const unsigned char ch = static_cast<unsigned char>(line[pos]);
        int nDigit;
        if (std::isdigit(ch))
            nDigit = ch - '0';
        else if (nBase == 16 && std::isxdigit(ch))
            nDigit = std::tolower(ch) - 'a' + 10;
        else
            break;
        // The limit is checked after each digit, so the 64-bit value cannot wrap however long the
        // number is. "[0x1F]" gives 1, then 1 * 16 + 15 = 31; "[4294967296]" is one past the DWORD
        // range and is refused.
        nValue = nValue * static_cast<unsigned>(nBase) + static_cast<unsigned>(nDigit);
        if (nValue > 0xFFFFFFFFULL)
            return false;
        ++pos;
    }
    // Refuses "[]" and "[0x]", which have no digits, and a number not followed directly by "]".
    if (pos == nFirstDigit || pos >= line.size() || line[pos] != ']')
        return false;
    ++pos;
    // "[5]th item" is text: only a blank or the line's end may follow the bracket.
    if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        return false;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    std::string title = line.substr(pos);
    while (!title.empty() && (title.back() == ' ' || title.back() == '\t'))
        title.pop_back();
    *pnContext = static_cast<DWORD>(nValue);
    *pTitle = title;
    return true;
}

bool IsBlank(const std::string& line) {
    for (char ch : line)
        if (ch != ' ' && ch != '\t')
            return false;
    return true;
}

// Narrows the half-open range nFirst..nEnd from both ends, then joins it. The lines "", "A", "",
// "B", "" give the range 1..4 and "A\n\nB", keeping the inner blank line; blank lines alone give
// an empty text.
CString JoinTrimmed(const std::vector<std::string>& lines) {
    size_t nFirst = 0;
    size_t nEnd = lines.size();
    while (nFirst < nEnd && IsBlank(lines[nFirst]))
        ++nFirst;
    while (nEnd > nFirst && IsBlank(lines[nEnd - 1]))
        --nEnd;
    std::string text;
    for (size_t i = nFirst; i < nEnd; ++i) {
        if (i > nFirst)
            text += '\n';
        text += lines[i];
    }
    return CString(std::move(text));
}

} // namespace

// The topics are cleared before anything can fail, so a failed load does not leave those of an
// earlier file.
BOOL CHelpFile::Load(LPCSTR lpszPath) {
    m_topics.clear();
    const std::string strHost = ToHostPath(lpszPath);
    if (strHost.empty())
        return FALSE;
    std::ifstream in(strHost, std::ios::binary);
    if (!in)
        return FALSE;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return FALSE;
    Parse(data);
    return TRUE;
}

void CHelpFile::Parse(const std::string& strData) {
    m_topics.clear();
    std::vector<std::string> body;
    bool bInTopic = false;
    HelpTopic current;
    // Closes the topic being collected. It runs at each header and once after the loop, since no
    // header follows the last topic. The body is emptied even for a repeated context, or its lines
    // would run into the next topic.
    auto finish = [&]() {
        if (!bInTopic)
            return;
        current.strText = JoinTrimmed(body);
        if (FindTopic(current.nContext) == nullptr)
            m_topics.push_back(current);
        body.clear();
    };

    size_t pos = 0;
    while (pos < strData.size()) {
        size_t nEnd = strData.find('\n', pos);
        const bool bLast = nEnd == std::string::npos;
        if (bLast)
            nEnd = strData.size();
        std::string line = strData.substr(pos, nEnd - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line feed at the very end of the data adds no empty line, because pos then equals the
        // size.
        pos = bLast ? strData.size() : nEnd + 1;

        DWORD nContext = 0;
        std::string title;
        if (ParseHeader(line, &nContext, &title)) {
            finish();
            bInTopic = true;
            current = HelpTopic();
            current.nContext = nContext;
            current.strTitle = title;
        } else if (bInTopic) {
            body.push_back(std::move(line));
        }
    }
    finish();
}

// The pointer goes into m_topics, so it holds only until the next Load or Parse and while this
// object lives.
const HelpTopic* CHelpFile::FindTopic(DWORD nContext) const {
    for (const HelpTopic& topic : m_topics)
        if (topic.nContext == nContext)
            return &topic;
    return nullptr;
}

std::string CHelpFile::ToHostPath(LPCSTR lpszPath) {
    if (lpszPath == nullptr || *lpszPath == '\0')
        return std::string();
    return AfxHostPath(lpszPath);
}
