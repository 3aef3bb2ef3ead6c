// CImageStream: an image's bytes handed from the user-interface thread to its decoder thread, and the
// stop and done events between the two.
#pragma once

#include "WEB/ImageSource.h"
#include "framework/OleBase/SyncEvent.h"
#include "framework/OleBase/SyncMutex.h"

#include <atomic>
#include <memory>
#include <vector>

// The owner's receive buffer moves when it grows, so the decoder reads copies of the bytes: blocks of
// their own that never move once written, each appended under the mutex.
class CImageStream : public CImageSource {
public:
    CImageStream();
    ~CImageStream() override;

    // User-interface thread: the body as received so far (the bytes not yet copied are taken).
    void OnData(const char* pBody, int nLength);
    // No more bytes will come: reads past the end return at once.
    void OnDataEnd();
    // Starts pfnThread(pParam) once; FALSE when the thread could not be made (then done is set).
    BOOL StartThread(UINT (*pfnThread)(void*), void* pParam);
    // Asks the thread to stop and waits for it to finish. The thread never waits for the caller's
    // thread, so the wait ends.
    void StopThread();
    BOOL IsStopRequested() const { return m_bStopRequested.load(); }
    BOOL IsThreadDone() const { return m_bThreadDone.load(); }
    int GetAvailable();

    // Decoder thread: waits for bytes from nPos on; 0 once stopped or at the end of all the data.
    int Fetch(int nPos, const BYTE** ppData) override;
    // Decoder thread, last: nothing of the stream may be touched after it.
    void SignalDone();

    CSyncMutex m_mutex;  // guards the blocks, m_nAvailable and m_bAllData
    CSyncEvent m_evData; // more bytes, or the end of them, have arrived
    CSyncEvent m_evStop;
    CSyncEvent m_evDone;

private:
    enum { BLOCK_SIZE = 64 * 1024 };
    std::vector<std::unique_ptr<BYTE[]>> m_blocks;
    int m_nAvailable = 0;
    BOOL m_bAllData = FALSE;
    BOOL m_bStarted = FALSE;
    std::atomic<BOOL> m_bStopRequested{FALSE};
    std::atomic<BOOL> m_bThreadDone{FALSE};
};
