// The web browser's two global mutexes, shared by the view and the image threads.
#pragma once

#include "framework/OleBase/SyncMutex.h"

// Held by whoever draws into or scrolls the web view's window while a worker thread may draw there.
extern CSyncMutex g_paintMutex;
// Held by a JPEG loader thread for the whole of its decode, so one JPEG is decoded at a time.
extern CSyncMutex g_jpegMutex;
