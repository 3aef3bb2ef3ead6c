// The raw command line built from argv, the Windows rules for splitting one into argv, and the quoting
// of one argument by those rules.
#include "platform/kernel/CommandLine.h"

#include "platform/kernel/Path.h"

#include <sys/stat.h>

namespace {

bool IsWhiteSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// A "/" word is a host path when it holds a second "/" or names something that exists; otherwise it
// is a switch such as "/f".
bool IsHostPathArgument(const std::string& strArg) {
    if (strArg.size() < 2 || strArg[0] != '/')
        return false;
    if (strArg.find('/', 1) != std::string::npos)
        return true;
    struct stat st;
    return lstat(strArg.c_str(), &st) == 0;
}

} // namespace

std::string AfxBuildCommandLine(int argc, const char* const argv[]) {
    std::string strLine;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        std::string strArg = argv[i] ? argv[i] : "";
        if (IsHostPathArgument(strArg))
            strArg = AfxWindowsPath(strArg);
        bool bQuote = strArg.empty();
        for (char ch : strArg)
            if (IsWhiteSpace(ch))
                bQuote = true;
        if (i > 1)
            strLine += ' ';
        if (bQuote)
            strLine += '"' + strArg + '"';
        else
            strLine += strArg;
    }
    return strLine;
}

std::vector<std::string> AfxSplitCommandLine(LPCSTR lpszCmdLine) {
    std::vector<std::string> args;
    if (lpszCmdLine == nullptr)
        return args;
    const char* p = lpszCmdLine;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\0')
        return args;

    // The program name: quotes only delimit it, backslashes are literal.
    std::string strProgram;
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"')
            strProgram += *p++;
        if (*p == '"')
            ++p;
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t')
            strProgram += *p++;
    }
    args.push_back(std::move(strProgram));

    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        std::string strArg;
        bool bInQuotes = false;
        while (*p != '\0' && (bInQuotes || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t nSlashes = 0;
                while (*p == '\\') {
                    ++nSlashes;
                    ++p;
                }
                if (*p == '"') {
                    strArg.append(nSlashes / 2, '\\');
                    if (nSlashes % 2 == 1) {
                        strArg += '"';
                        ++p;
                    }
                    // An even count leaves the quote to the branch below, which toggles quoting.
                } else {
                    strArg.append(nSlashes, '\\');
                }
            } else if (*p == '"') {
                if (bInQuotes && p[1] == '"') {
                    strArg += '"';
                    p += 2;
                } else {
                    bInQuotes = !bInQuotes;
                    ++p;
                }
            } else {
                strArg += *p++;
            }
        }
        args.push_back(std::move(strArg));
    }
    return args;
}

std::string AfxQuoteCommandArgument(const std::string& strArg) {
    std::string strOut = "\"";
    size_t nSlashes = 0;
    for (char ch : strArg) {
        if (ch == '\\') {
            ++nSlashes;
            continue;
        }
        if (ch == '"') {
            strOut.append(nSlashes * 2 + 1, '\\');
        } else {
            strOut.append(nSlashes, '\\');
        }
        nSlashes = 0;
        strOut += ch;
    }
    // Backslashes before the closing quote are doubled so that the quote still closes.
    strOut.append(nSlashes * 2, '\\');
    strOut += '"';
    return strOut;
}
