// A QApplication for tests that need widgets, made on first use on the calling (main) thread.
#pragma once

#include <functional>

class QApplication;

// The process's QApplication (created when none exists, offscreen unless QT_QPA_PLATFORM says other).
QApplication* EnsureQtTestApp();

// Runs the event loop until pred() holds or nTimeoutMs of real time pass; returns pred()'s last value.
bool PumpUntil(const std::function<bool()>& pred, int nTimeoutMs = 5000);
