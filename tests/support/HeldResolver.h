// A host resolver that holds every lookup until the test lets it answer, so that a test knows a lookup
// is still running when it acts, and knows when the lookup's thread has ended.
#pragma once

#include <memory>

class CHeldResolver {
public:
    // Takes the place of the system's resolver for the lookups started from now on.
    CHeldResolver();
    // Releases what is held, waits (bounded) for the lookups' threads to end and puts the system's
    // resolver back.
    ~CHeldResolver();
    CHeldResolver(const CHeldResolver&) = delete;
    CHeldResolver& operator=(const CHeldResolver&) = delete;

    // Waits up to the bound until nCount lookups have asked; true when they have.
    bool WaitForLookups(int nCount, int nTimeoutMs = 5000);
    // Lets every held lookup, and every later one, answer: 127.0.0.1 for any name.
    void Release();
    // Waits up to the bound until the thread of every lookup that asked has ended, so all it was going
    // to write or post is done; true when they have.
    bool WaitForThreadsToEnd(int nTimeoutMs = 5000);

    struct State;

private:
    std::shared_ptr<State> m_pState;
};
