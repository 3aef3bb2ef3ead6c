// A stand-in program that records the arguments it was started with, so tests see exactly what a
// launch handed over. Each argument after the program goes on a line of its own into the file named
// by ORVANTA_ARGV_LOG, written beside it and renamed into place, so the file appears complete.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    const char* pszLog = std::getenv("ORVANTA_ARGV_LOG");
    if (!pszLog || !*pszLog)
        return 2;
    const std::string strTemp = std::string(pszLog) + ".part";
    FILE* pFile = std::fopen(strTemp.c_str(), "wb");
    if (!pFile)
        return 3;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], pFile);
        std::fputc('\n', pFile);
    }
    if (std::fclose(pFile) != 0)
        return 4;
    return std::rename(strTemp.c_str(), pszLog) == 0 ? 0 : 5;
}
