// A help file of our own text format, read into its topics keyed by context number.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <string>
#include <vector>

// The format stands in for the old compiled help files and keeps their names ("Tips.hlp"):
//
//   ; Lines before the first topic are a preamble and ignored.
//   [9940001] Optional title
//   Text of the topic, any number of lines,
//   up to the next topic header.
//   [9940002]
//   ...
//
// A header is a line that starts with "[", a context number (decimal, or hexadecimal after "0x"),
// "]" and optionally blanks and a title. Any other line, one starting with "[" included, is text. A
// topic's text loses its leading and trailing blank lines; line ends are LF or CR LF and come out as
// LF. The bytes are kept as they are (UTF-8 is shown as UTF-8). When a context number repeats, the
// first topic wins.
struct HelpTopic {
    DWORD nContext = 0;
    CString strTitle;
    CString strText;
};

class CHelpFile {
public:
    // Reads the file at a Windows (Z:\...) or POSIX path. FALSE when it cannot be read; the topics are
    // then empty.
    BOOL Load(LPCSTR lpszPath);
    // Replaces the topics with those of the text.
    void Parse(const std::string& strData);

    // The topic of the context, or null.
    const HelpTopic* FindTopic(DWORD nContext) const;
    // All topics in file order.
    const std::vector<HelpTopic>& GetTopics() const { return m_topics; }

    // A help path in Windows or POSIX form as a host path: drive Z: is the root, "\" separates. Empty
    // for another drive or a server share, which do not exist here.
    static std::string ToHostPath(LPCSTR lpszPath);

private:
    std::vector<HelpTopic> m_topics;
};
