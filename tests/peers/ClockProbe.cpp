// A stand-in program that times the platform's clock under the ORVANTA_TIME_SCALE it was started with:
// the real milliseconds that Sleep(1000) and then a 1000 ms thread timer take. It writes
// "<sleep ms> <timer ms>" into the file named by its one argument, written beside it and renamed into
// place, so the file appears complete.
#include "platform/kernel/Clock.h"
#include "platform/user/WinUser.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    auto start = std::chrono::steady_clock::now();
    Sleep(1000);
    const long long nSleepMs = MillisecondsSince(start);

    start = std::chrono::steady_clock::now();
    const UINT_PTR nID = SetTimer(nullptr, 0, 1000, nullptr);
    if (nID == 0)
        return 3;
    MSG msg;
    BOOL bResult;
    while ((bResult = GetMessage(&msg, nullptr, 0, 0)) > 0)
        if (msg.message == WM_TIMER && msg.wParam == nID)
            break;
    if (bResult <= 0)
        return 4;
    const long long nTimerMs = MillisecondsSince(start);
    KillTimer(nullptr, nID);

    const std::string strTemp = std::string(argv[1]) + ".part";
    FILE* pFile = std::fopen(strTemp.c_str(), "wb");
    if (!pFile)
        return 5;
    std::fprintf(pFile, "%lld %lld\n", nSleepMs, nTimerMs);
    if (std::fclose(pFile) != 0)
        return 6;
    return std::rename(strTemp.c_str(), argv[1]) == 0 ? 0 : 7;
}
