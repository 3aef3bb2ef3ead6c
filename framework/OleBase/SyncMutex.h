// CSyncMutex: an unnamed kernel mutex owned by its wrapper.
#pragma once

#include "framework/OleBase/SyncHandle.h"

class CSyncMutex : public CSyncHandle {
public:
    // A creation failure leaves a null handle and is traced; Lock on it then returns FALSE.
    explicit CSyncMutex(BOOL bInitialOwner);
    // Releases one ownership of the calling thread; FALSE when it does not own the mutex.
    BOOL Unlock() override;
};
