// CImageStream: the copied blocks, the waits of the decoder thread, its start and its stop.
#include "WEB/ImageStream.h"

#include "framework/OleBase/SyncLock.h"
#include "platform/docview/WinThread.h"

#include <algorithm>
#include <cstring>

// Passes a growing body from the thread that receives it to a decoder thread that may have to wait
// for more. OnData copies new bytes into fixed blocks and signals, Fetch hands out runs from those
// blocks, and the mutex guards the bookkeeping between them. StopThread wakes a waiting Fetch and
// then blocks until the thread calls SignalDone.
CImageStream::CImageStream()
    : m_mutex(FALSE), m_evData(FALSE, TRUE), m_evStop(FALSE, TRUE), m_evDone(FALSE, TRUE) {}

CImageStream::~CImageStream() {
    StopThread();
}

int CImageStream::GetAvailable() {
    CSyncLock lock(&m_mutex);
    return m_nAvailable;
}

void CImageStream::OnData(const char* pBody, int nLength) {
    if (!pBody || nLength <= 0)
        return;
    {
        CSyncLock lock(&m_mutex);
        while (m_nAvailable < nLength) {
            const int nInBlock = m_nAvailable % BLOCK_SIZE;
            if (nInBlock == 0 && static_cast<int>(m_blocks.size()) * BLOCK_SIZE <= m_nAvailable)
                m_blocks.push_back(std::make_unique<BYTE[]>(BLOCK_SIZE));
            // pBody is the whole body each time, so copying resumes at m_nAvailable. A first call
            // with 70000 bytes fills one block with 65536 and puts 4464 in a second.
            const int nTake = std::min(nLength - m_nAvailable, BLOCK_SIZE - nInBlock);
            std::memcpy(m_blocks.back().get() + nInBlock, pBody + m_nAvailable, static_cast<size_t>(nTake));
            m_nAvailable += nTake;
        }
    }
    m_evData.SetEvent();
}

void CImageStream::OnDataEnd() {
    {
        CSyncLock lock(&m_mutex);
        m_bAllData = TRUE;
    }
    m_evData.SetEvent();
}

int CImageStream::Fetch(int nPos, const BYTE** ppData) {
    for (;;) {
        // The stop comes first when both are set.
        if (WaitForAny(INFINITE, 2, m_evStop.GetHandle(), m_evData.GetHandle()) != WAIT_OBJECT_0 + 1)
            return 0;
        CSyncLock lock(&m_mutex);
        if (nPos < m_nAvailable) {
            const int nBlock = nPos / BLOCK_SIZE;
            const int nInBlock = nPos % BLOCK_SIZE;
            *ppData = m_blocks[static_cast<size_t>(nBlock)].get() + nInBlock;
            // A run stops at its block's end: with 70000 bytes present, nPos 60000 yields 5536.
            return std::min(m_nAvailable - nPos, BLOCK_SIZE - nInBlock);
        }
        if (m_bAllData)
            return 0;
        // Reset under the mutex: OnData adds bytes under it and signals afterwards, so no arrival
        // is lost.
        m_evData.ResetEvent();
    }
}

BOOL CImageStream::StartThread(UINT (*pfnThread)(void*), void* pParam) {
    if (m_bStarted)
        return TRUE;
    m_evStop.ResetEvent();
    m_evDone.ResetEvent();
    m_bStarted = TRUE;
    if (!AfxBeginThread(pfnThread, pParam)) {
        // No thread will signal, so this lets a later StopThread return.
        SignalDone();
        return FALSE;
    }
    return TRUE;
}

void CImageStream::StopThread() {
    if (!m_bStarted)
        return;
    m_bStopRequested = TRUE;
    m_evStop.SetEvent();
    m_evDone.Lock(INFINITE);
}

void CImageStream::SignalDone() {
    // Set before the event, because the waiting thread may destroy the stream once it wakes.
    m_bThreadDone = TRUE;
    m_evDone.SetEvent();
}
