// CSyncEvent: an unnamed kernel event owned by its wrapper.
#pragma once

#include "framework/OleBase/SyncHandle.h"

class CSyncEvent : public CSyncHandle {
public:
    // Initial state first, reset mode second: the reverse of CreateEvent's order. A creation failure
    // leaves a null handle and is traced.
    CSyncEvent(BOOL bInitialState, BOOL bManualReset);

    BOOL SetEvent();
    BOOL ResetEvent();
    // Sets the event, so that a scoped lock on an event hands it on when it ends.
    BOOL Unlock() override;
};
