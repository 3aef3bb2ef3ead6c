// The web browser's two global mutexes, not owned at start.
#include "WEB/WebMutexes.h"

CSyncMutex g_paintMutex(FALSE);
CSyncMutex g_jpegMutex(FALSE);
