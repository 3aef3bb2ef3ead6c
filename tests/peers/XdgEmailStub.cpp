// A stand-in for the desktop's xdg-email, put on $PATH under that name by the tests. It writes each
// argument on a line of its own into the file ORVANTA_XDG_EMAIL_LOG names, then, for every file it is
// told to attach, a line "<path> <size>" (or "<path> missing"), written beside the log and renamed into
// place; it exits with the status ORVANTA_XDG_EMAIL_STATUS gives (0 when unset).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    const char* pszLog = std::getenv("ORVANTA_XDG_EMAIL_LOG");
    if (!pszLog || !*pszLog)
        return 2;
    const std::string strTemp = std::string(pszLog) + ".part";
    FILE* pFile = std::fopen(strTemp.c_str(), "wb");
    if (!pFile)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(pFile, "%s\n", argv[i]);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--attach")
            continue;
        struct stat st {};
        if (stat(argv[i + 1], &st) == 0)
            std::fprintf(pFile, "%s %lld\n", argv[i + 1], static_cast<long long>(st.st_size));
        else
            std::fprintf(pFile, "%s missing\n", argv[i + 1]);
    }
    if (std::fclose(pFile) != 0 || std::rename(strTemp.c_str(), pszLog) != 0)
        return 4;
    const char* pszStatus = std::getenv("ORVANTA_XDG_EMAIL_STATUS");
    return pszStatus ? std::atoi(pszStatus) : 0;
}
