// The broadcast bus: SendMessage(HWND_BROADCAST) across the suite's processes of the user.
#pragma once

#include "platform/user/WinUser.h"

#include <chrono>

// Each process with a top-level window listens on a Unix socket of its own in "<runtime folder>/bus".
// Only registered messages cross, with their wParam and lParam as integers: the other messages may
// carry pointers, which mean nothing in another process.

// Starts the process's listener, or moves it when the runtime folder changed. Called when a top-level
// window is made and before every broadcast; does nothing when the listener is in place.
void AfxEnsureBroadcastListener();

// The broadcast of SendMessage(HWND_BROADCAST, ...): a registered message goes to every other live
// process on the bus, then to this process's top-level windows; then the sender waits for each
// process's acknowledgement (the process's windows have all handled it), at most kBroadcastAnswerTime
// per process, answering meanwhile what other threads and processes send to this thread. A socket left
// by a process that died is removed. Other messages reach this process's top-level windows only.
// Returns 0.
LRESULT AfxBroadcastSend(UINT nMsg, WPARAM wParam, LPARAM lParam);

// How long a sender waits for one process to acknowledge.
constexpr std::chrono::seconds kBroadcastAnswerTime{5};
