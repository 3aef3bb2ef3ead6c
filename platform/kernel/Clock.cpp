// Scaled sleeping and the monotonic tick count.
#include "platform/kernel/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

double AfxGetTimeScale() {
    static const double s_dScale = [] {
        const char* pszScale = std::getenv("ORVANTA_TIME_SCALE");
        if (pszScale == nullptr || *pszScale == '\0')
            return 1.0;
        char* pEnd = nullptr;
        const double dScale = std::strtod(pszScale, &pEnd);
        // The whole text must parse, so "2x" falls back to 1.0, as do "inf", "nan" and 0. The
        // value returned is therefore finite and positive and can serve as a divisor.
        if (pEnd == pszScale || *pEnd != '\0' || !std::isfinite(dScale) || dScale <= 0)
            return 1.0;
        return dScale;
    }();
    return s_dScale;
}

DWORD AfxScaleInterval(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0 || dwMilliseconds == INFINITE)
        return dwMilliseconds;
    // Rounding up never cuts a wait short of its scaled length: 10 ms at scale 4 is 2.5 and
    // becomes 3.
    const double dScaled = std::ceil(static_cast<double>(dwMilliseconds) / AfxGetTimeScale());
    if (dScaled < 1)
        return 1;
    // A scale below 1 lengthens intervals; the cap keeps a long finite wait from turning into
    // INFINITE or overflowing the cast.
    if (dScaled >= static_cast<double>(INFINITE))
        return INFINITE - 1;
    return static_cast<DWORD>(dScaled);
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(AfxScaleInterval(dwMilliseconds)));
}

DWORD GetTickCount() {
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so unsigned subtraction of two counts still gives the
    // elapsed time across one wrap.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
