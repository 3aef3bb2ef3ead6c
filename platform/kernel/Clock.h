// Time: Sleep and timer intervals on a clock that tests speed up with ORVANTA_TIME_SCALE, and the tick count.
#pragma once

#include "platform/types/WinTypes.h"

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

// ORVANTA_TIME_SCALE, read once per process: how many times faster than real time Sleep and timer
// intervals run. 1 when unset, unreadable or not a positive number.
double AfxGetTimeScale();

// An interval in milliseconds as the platform waits it: divided by the time scale, never shortened to
// 0 when it was not 0; INFINITE stays INFINITE.
DWORD AfxScaleInterval(DWORD dwMilliseconds);

// Suspends the calling thread for the scaled interval; 0 yields; INFINITE never returns.
void Sleep(DWORD dwMilliseconds);

// Real milliseconds since an arbitrary start (the system's monotonic clock); wraps after 49.7 days.
DWORD GetTickCount();
