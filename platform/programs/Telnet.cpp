// "telnet host [port]" as the programs of the suite start it: the desktop's terminal opens with the real
// telnet client in it. The terminal is the program that ORVANTA_TERMINAL names, else the desktop's
// x-terminal-emulator, else xterm; it gets "-e", the client and the arguments, each as one argument of
// its own, and no shell sees them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsProgram(const std::string& strPath) {
    struct stat st {};
    return stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(strPath.c_str(), X_OK) == 0;
}

// The first program of that name on the search path other than this one, or an empty text.
std::string FindOnPath(const char* pszName, const std::string& strSelf) {
    const char* pszPath = std::getenv("PATH");
    std::string strPath = pszPath ? pszPath : "/usr/local/bin:/usr/bin:/bin";
    size_t nStart = 0;
    while (nStart <= strPath.size()) {
        size_t nEnd = strPath.find(':', nStart);
        if (nEnd == std::string::npos)
            nEnd = strPath.size();
        const std::string strDir = strPath.substr(nStart, nEnd - nStart);
        const std::string strCandidate = (strDir.empty() ? "." : strDir) + "/" + pszName;
        char szReal[PATH_MAX];
        if (IsProgram(strCandidate) && realpath(strCandidate.c_str(), szReal) && strSelf != szReal)
            return strCandidate;
        nStart = nEnd + 1;
    }
    return std::string();
}

} // namespace

int main(int argc, char* argv[]) {
    char szSelf[PATH_MAX] = {};
    const ssize_t nSelf = readlink("/proc/self/exe", szSelf, sizeof szSelf - 1);
    const std::string strSelf = nSelf > 0 ? std::string(szSelf, static_cast<size_t>(nSelf)) : std::string();

    std::string strTerminal;
    if (const char* pszTerminal = std::getenv("ORVANTA_TERMINAL"); pszTerminal && *pszTerminal)
        strTerminal = pszTerminal;
    else if (!(strTerminal = FindOnPath("x-terminal-emulator", strSelf)).empty()) {
    } else
        strTerminal = "xterm";
    // This program is itself named telnet: the client is the one found elsewhere on the path.
    std::string strClient = FindOnPath("telnet", strSelf);
    if (strClient.empty())
        strClient = "telnet";

    std::vector<std::string> words = {strTerminal, "-e", strClient};
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    std::vector<char*> args;
    for (std::string& strWord : words)
        args.push_back(strWord.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    return 127;
}
