// The synchronisation wrappers: Lock results (failed waits included), scoped locks and WaitForAny.
#include "framework/OleBase/SyncEvent.h"
#include "framework/OleBase/SyncLock.h"
#include "framework/OleBase/SyncMutex.h"
#include "platform/kernel/Thread.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Tests the event and mutex wrappers, the scoped lock and WaitForAny, largely through waits with a
// zero timeout, which tell the state of an object without blocking. Such a probe is not neutral:
// when it succeeds it consumes an auto-reset event or takes the mutex, so the order of the checks
// matters. Tests with a second thread run it through CThreadRun and use manual-reset events to fix
// who acts first.
class SyncWrappersTest : public IsolatedTest {};

// A wrapper whose kernel object could not be made.
class CNullHandle : public CSyncHandle {
public:
    BOOL Unlock() override { return FALSE; }
};

// Runs a callable on its own thread. Only a pointer to the callable is passed, so the callable and
// what it captures must be declared before this object and outlive it.
struct CThreadRun {
    HANDLE hThread = nullptr;
    template <class F> explicit CThreadRun(F* pFn) {
        hThread = CreateThread(
            nullptr, 0, [](LPVOID p) -> DWORD { return (*static_cast<F*>(p))(); }, pFn, 0, nullptr);
    }
    // Waits before closing the handle, so the thread cannot go on using locals of a test that is
    // being left.
    ~CThreadRun() {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
    // May come before the destructor's wait, because a finished thread stays signalled.
    bool Join() { return WaitForSingleObject(hThread, 5000) == WAIT_OBJECT_0; }
};

TEST_F(SyncWrappersTest, LockReportsTimeoutAndFailureAsFalse) {
    CSyncEvent set(TRUE, TRUE);
    CSyncEvent clear(FALSE, TRUE);
    EXPECT_TRUE(set.Lock(0));
    EXPECT_FALSE(clear.Lock(0));
    EXPECT_FALSE(clear.Lock(20));

    // The mended case: a wait on no object fails and must not pass for a held lock.
    CNullHandle none;
    EXPECT_EQ(none.GetHandle(), nullptr);
    EXPECT_FALSE(none.Lock(0));
    // A wait on an invalid handle fails at once, so even INFINITE returns here.
    EXPECT_FALSE(none.Lock(INFINITE));
}

// The constructor takes the initial state first and the manual-reset flag second, the reverse of
// CreateEvent. Swapping them would turn autoSet into a clear manual-reset event, and the first
// Lock would fail.
TEST_F(SyncWrappersTest, EventTakesInitialStateBeforeResetMode) {
    CSyncEvent autoSet(TRUE, FALSE); // set, auto-reset
    EXPECT_TRUE(autoSet.Lock(0));
    EXPECT_FALSE(autoSet.Lock(0));
    CSyncEvent manualClear(FALSE, TRUE); // clear, manual
    EXPECT_FALSE(manualClear.Lock(0));
    EXPECT_TRUE(manualClear.SetEvent());
    EXPECT_TRUE(manualClear.Lock(0));
    EXPECT_TRUE(manualClear.Lock(0));
    EXPECT_TRUE(manualClear.ResetEvent());
    EXPECT_FALSE(manualClear.Lock(0));
    EXPECT_TRUE(manualClear.Unlock()); // Unlock sets
    EXPECT_TRUE(manualClear.Lock(0));
}

TEST_F(SyncWrappersTest, ScopedLockOnAnEventSetsItAgain) {
    CSyncEvent ev(TRUE, FALSE);
    {
        CSyncLock lock(&ev);
        EXPECT_FALSE(ev.Lock(0)); // taken by the scoped lock
    }
    // The scoped lock's destructor calls Unlock, which for an event means setting it.
    EXPECT_TRUE(ev.Lock(0));
}

TEST_F(SyncWrappersTest, ScopedLockExcludesAnotherThread) {
    CSyncMutex mutex(FALSE);
    CSyncEvent inside(FALSE, TRUE);
    CSyncEvent leave(FALSE, TRUE);
    // Both flags start at the opposite of the expected result, so a skipped assignment cannot
    // pass.
    std::atomic<BOOL> otherGotIt{TRUE};
    std::atomic<BOOL> otherGotItLater{FALSE};
    auto holder = [&]() -> DWORD {
        CSyncLock lock(&mutex);
        inside.SetEvent();
        leave.Lock(INFINITE);
        return 0;
    };
    CThreadRun t(&holder);
    ASSERT_TRUE(inside.Lock(5000));
    // The attempt has to come from a thread other than the holder, since a mutex lets its owner
    // lock it again.
    otherGotIt = mutex.Lock(0);
    leave.SetEvent();
    // The holder releases the mutex as its lambda returns, after leave is set; only the join makes
    // the next attempt certain to find it free.
    ASSERT_TRUE(t.Join());
    otherGotItLater = mutex.Lock(0);
    EXPECT_FALSE(otherGotIt.load());
    EXPECT_TRUE(otherGotItLater.load());
    EXPECT_TRUE(mutex.Unlock());
}

TEST_F(SyncWrappersTest, MutexOwnershipAndAbandonment) {
    CSyncMutex owned(TRUE);
    // Ownership is counted: creation gives 1, this Lock makes 2, two Unlocks bring it to 0 and the
    // third is refused.
    EXPECT_TRUE(owned.Lock(0)); // recursive
    EXPECT_TRUE(owned.Unlock());
    EXPECT_TRUE(owned.Unlock());
    EXPECT_FALSE(owned.Unlock()); // no longer owned

    // An abandoned mutex counts as obtained.
    CSyncMutex orphan(FALSE);
    // Takes the mutex and ends without Unlock, which is what abandons it.
    auto taker = [&]() -> DWORD { return orphan.Lock(0) ? 1 : 0; };
    {
        CThreadRun t(&taker);
        ASSERT_TRUE(t.Join());
    }
    EXPECT_TRUE(orphan.Lock(0));
    EXPECT_TRUE(orphan.Unlock());
}

TEST_F(SyncWrappersTest, DestroyingAnOwnedMutexOnlyClosesIt) {
    HANDLE hProbe = nullptr;
    {
        CSyncMutex mutex(TRUE);
        hProbe = mutex.GetHandle();
        ASSERT_NE(hProbe, nullptr);
    }
    // This thread owned the mutex, so a handle still open would give WAIT_OBJECT_0; WAIT_FAILED
    // shows that it was closed.
    EXPECT_EQ(WaitForSingleObject(hProbe, 0), WAIT_FAILED);
}

TEST_F(SyncWrappersTest, WaitForAnyReturnsTheFirstSignalledArgument) {
    CSyncEvent a(FALSE, FALSE), b(FALSE, FALSE), c(FALSE, TRUE);
    struct Case {
        bool bA, bB, bC;
        DWORD dwExpect;
    };
    const Case cases[] = {
        {true, true, true, WAIT_OBJECT_0},
        {false, true, true, WAIT_OBJECT_0 + 1},
        {false, false, true, WAIT_OBJECT_0 + 2},
        {false, false, false, WAIT_TIMEOUT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dwExpect);
        // A wait consumes at most the winner, so the first case leaves b and c set; without the
        // resets they would leak into later cases.
        a.ResetEvent();
        b.ResetEvent();
        c.ResetEvent();
        if (k.bA)
            a.SetEvent();
        if (k.bB)
            b.SetEvent();
        if (k.bC)
            c.SetEvent();
        EXPECT_EQ(WaitForAny(0, 3, a.GetHandle(), b.GetHandle(), c.GetHandle()), k.dwExpect);
    }
    // The auto-reset winner alone was consumed.
    a.SetEvent();
    // The first wait takes a and must leave b set. If it consumed both, the second wait would
    // never return.
    b.SetEvent();
    EXPECT_EQ(WaitForAny(INFINITE, 2, a.GetHandle(), b.GetHandle()), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForAny(INFINITE, 2, a.GetHandle(), b.GetHandle()), WAIT_OBJECT_0 + 1);

    CNullHandle none;
    EXPECT_EQ(WaitForAny(0, 2, a.GetHandle(), none.GetHandle()), WAIT_FAILED);
    EXPECT_EQ(WaitForAny(0, 0), WAIT_FAILED);
}

TEST_F(SyncWrappersTest, WaitForAnyWakesWhenAnotherThreadSignals) {
    CSyncEvent stop(FALSE, TRUE), data(FALSE, TRUE), started(FALSE, TRUE);
    std::atomic<DWORD> result{0xDEAD};
    auto waiter = [&]() -> DWORD {
        // Set before the wait begins, so stop may be signalled earlier or later than that. Either
        // order works because stop is manual-reset and stays set.
        started.SetEvent();
        result = WaitForAny(INFINITE, 2, stop.GetHandle(), data.GetHandle());
        return 0;
    };
    CThreadRun t(&waiter);
    ASSERT_TRUE(started.Lock(5000));
    stop.SetEvent();
    ASSERT_TRUE(t.Join());
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

} // namespace
