// A host resolver that answers when the test says.
#include "tests/support/HeldResolver.h"

#include "platform/winsock/HostResolver.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Makes each host lookup block on a shared condition variable until a test releases it. The
// constructor installs the blocking function, which counts itself in, waits, and then answers with
// the loopback address. A thread-local object counts the lookup thread out when it ends, and the
// wait methods compare these counters. One mutex guards the whole state.
struct CHeldResolver::State {
    std::mutex mutex;
    std::condition_variable changed;
    int nAsked = 0;
    int nEnded = 0;
    bool bReleased = false;
};

namespace {

// Counts the end of the lookup thread it was made on: thread-local objects go after the thread's
// function has returned, that is after the lookup's answer was posted or dropped.
struct CThreadEnd {
    std::shared_ptr<CHeldResolver::State> pState;
    ~CThreadEnd() {
        if (!pState)
            return;
        std::lock_guard lock(pState->mutex);
        ++pState->nEnded;
        pState->changed.notify_all();
    }
};

} // namespace

CHeldResolver::CHeldResolver() : m_pState(std::make_shared<State>()) {
    // The resolver function holds its own reference, so the state outlives this object if a thread
    // is still running when the bounded wait gives up.
    std::shared_ptr<State> pState = m_pState;
    AfxSetHostResolver(
        [pState](const std::string& strHost, std::string& strName, std::vector<in_addr>& addrs) {
            static thread_local CThreadEnd t_end;
            t_end.pState = pState;
            std::unique_lock lock(pState->mutex);
            ++pState->nAsked;
            pState->changed.notify_all();
            pState->changed.wait(lock, [&] { return pState->bReleased; });
            strName = strHost;
            in_addr addr;
            addr.s_addr = htonl(INADDR_LOOPBACK);
            addrs.push_back(addr);
            return 0;
        });
}

CHeldResolver::~CHeldResolver() {
    // Must come before the wait: held threads could not end, and the wait would run to its bound.
    Release();
    WaitForThreadsToEnd();
    AfxSetHostResolver(nullptr);
}

bool CHeldResolver::WaitForLookups(int nCount, int nTimeoutMs) {
    std::unique_lock lock(m_pState->mutex);
    return m_pState->changed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                                      [&] { return m_pState->nAsked >= nCount; });
}

void CHeldResolver::Release() {
    std::lock_guard lock(m_pState->mutex);
    m_pState->bReleased = true;
    m_pState->changed.notify_all();
}

bool CHeldResolver::WaitForThreadsToEnd(int nTimeoutMs) {
    std::unique_lock lock(m_pState->mutex);
    // Each thread counts its end once, so the two numbers match when every lookup has a thread of
    // its own.
    return m_pState->changed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                                      [&] { return m_pState->nEnded >= m_pState->nAsked; });
}
