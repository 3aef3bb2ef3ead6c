// Kernel objects: mutex ownership and abandonment, events, threads, and waits on several objects.
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Runs a function on a kernel thread; the handle is closed on destruction.
class CTestThread {
public:
    // The function is stored before the body creates the thread, because Entry may run before the
    // constructor has returned. The thread keeps a pointer to this object, so the object must stay
    // where it is.
    explicit CTestThread(std::function<DWORD()> fn) : m_fn(std::move(fn)) {
        m_hThread = CreateThread(nullptr, 0, &CTestThread::Entry, this, 0, &m_dwId);
    }
    // The wait has no limit because the thread still uses m_fn and whatever it captured. Locals
    // that the function captures by reference must therefore be declared before the CTestThread,
    // so that they are destroyed after it.
    ~CTestThread() {
        if (m_hThread) {
            WaitForSingleObject(m_hThread, INFINITE);
            CloseHandle(m_hThread);
        }
    }
    HANDLE Handle() const { return m_hThread; }
    DWORD Id() const { return m_dwId; }
    // Bounded join: a hang becomes a failure, not a stuck test.
    bool Join(DWORD dwMilliseconds = 5000) {
        // A timeout and a failed wait both count as not joined.
        return WaitForSingleObject(m_hThread, dwMilliseconds) == WAIT_OBJECT_0;
    }

private:
    // The value the function returns becomes the exit code of the thread, which some tests read
    // back.
    static DWORD Entry(LPVOID p) { return static_cast<CTestThread*>(p)->m_fn(); }
    std::function<DWORD()> m_fn;
    HANDLE m_hThread = nullptr;
    DWORD m_dwId = 0;
};

// Owns one handle and closes it at the end of the scope, also when an ASSERT leaves the test
// early. A null handle from a failed create is not closed.
struct CHandle {
    HANDLE h;
    explicit CHandle(HANDLE hIn) : h(hIn) {}
    ~CHandle() {
        if (h)
            CloseHandle(h);
    }
    // Lets the object be passed to the calls and placed in HANDLE arrays. Such an array holds
    // plain copies and owns nothing.
    operator HANDLE() const { return h; }
};

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class SyncTest : public IsolatedTest {};

TEST_F(SyncTest, EventsFollowTheirResetMode) {
    // dwFirst and dwSecond are the results of two waits in a row on the new event. The second one
    // shows whether the first consumed the signal.
    struct Case {
        BOOL bManual;
        BOOL bInitial;
        DWORD dwFirst;
        DWORD dwSecond;
    };
    const Case cases[] = {
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0}, // manual stays signalled
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT}, // auto-reset is consumed by one wait
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.bManual << " initial " << c.bInitial);
        CHandle ev(CreateEvent(nullptr, c.bManual, c.bInitial, nullptr));
        ASSERT_NE(ev.h, nullptr);
        EXPECT_EQ(WaitForSingleObject(ev, 0), c.dwFirst);
        EXPECT_EQ(WaitForSingleObject(ev, 0), c.dwSecond);
        EXPECT_TRUE(SetEvent(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
        // For an auto-reset event the wait before has already cleared the signal, and resetting it
        // once more still succeeds. A manual one needs this call to become unsignalled.
        EXPECT_TRUE(ResetEvent(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    }
}

TEST_F(SyncTest, TimeoutComesWithinItsBound) {
    CHandle ev(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 50), WAIT_TIMEOUT);
    long ms = ElapsedMs(start);
    // The lower bound is slightly under the 50 ms asked for, to allow for timer rounding. The
    // upper one is wide, so that a busy machine does not fail the test.
    EXPECT_GE(ms, 45);
    EXPECT_LT(ms, 2000);

    HANDLE both[] = {ev, ev};
    start = Clock::now();
    // The count of 1 limits the wait to the first entry of the array. An any-wait must keep to its
    // timeout just as a wait on a single object does.
    EXPECT_EQ(WaitForMultipleObjects(1, both, FALSE, 30), WAIT_TIMEOUT);
    EXPECT_GE(ElapsedMs(start), 25);
}

TEST_F(SyncTest, BadHandlesAndArgumentsFail) {
    HANDLE hNull = nullptr;
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The infinite timeout matters: a bad handle has to fail at once instead of blocking for good.
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, INFINITE), WAIT_FAILED);
    // The array pointer is valid, so it is the count of zero that is refused.
    EXPECT_EQ(WaitForMultipleObjects(0, &hNull, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(ResetEvent(nullptr));
    EXPECT_FALSE(ReleaseMutex(nullptr));
    EXPECT_FALSE(CloseHandle(nullptr));

    // A closed handle names nothing; a mutex handle is not an event.
    HANDLE hEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(hEvent));
    // The first close removed the handle, so the second finds nothing to close.
    EXPECT_FALSE(CloseHandle(hEvent));
    EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_FAILED);
    CHandle mutex(CreateMutex(nullptr, FALSE, nullptr));
    // The handle is valid but belongs to another type of object, and the error is the same as for
    // an unknown handle.
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // One bad handle among good ones fails the whole wait.
    CHandle ev(CreateEvent(nullptr, TRUE, TRUE, nullptr));
    // The event is already signalled, so the wait could succeed on index 0. It must still fail,
    // which means that all handles are checked before any object is taken.
    HANDLE mixed[] = {ev, nullptr};
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
    // Named objects are refused with an error rather than created without their name.
    EXPECT_EQ(CreateMutex(nullptr, FALSE, "named"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

// All waits here have a timeout of 0, so the results depend only on the state of the events and
// not on timing.
TEST_F(SyncTest, AnyWaitTakesLowestSignalledIndexAndConsumesOnlyIt) {
    // A starts unsignalled, B and C signalled, and all three are auto-reset. The first wait
    // therefore takes B at index 1, the next takes C at index 2, and the third finds nothing.
    CHandle autoA(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    CHandle autoB(CreateEvent(nullptr, FALSE, TRUE, nullptr));
    CHandle autoC(CreateEvent(nullptr, FALSE, TRUE, nullptr));
    HANDLE handles[] = {autoA, autoB, autoC};

    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    // B was consumed, C was not.
    EXPECT_EQ(WaitForSingleObject(autoB, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);

    // A manual event before an auto one wins and stays set, so the auto one is never consumed.
    CHandle manual(CreateEvent(nullptr, TRUE, TRUE, nullptr));
    SetEvent(autoA);
    HANDLE mixed[] = {manual, autoA};
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_OBJECT_0);
    // A's signal is still there after two waits that listed it, because both were satisfied by the
    // manual event at index 0.
    EXPECT_EQ(WaitForSingleObject(autoA, 0), WAIT_OBJECT_0);
}

TEST_F(SyncTest, SleepingAnyWaitWakesForTheObjectSetByAnotherThread) {
    CHandle stop(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    CHandle data(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    CHandle waiting(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    // The start value is none of the results checked for, so a thread that never stored its result
    // is noticed.
    std::atomic<DWORD> result{0xDEAD};
    CTestThread waiter([&] {
        HANDLE h[] = {stop, data};
        // This tells the test that the thread is running, not that its wait has begun. If the data
        // event is set first, it stays signalled until the wait takes it, so the wake-up is not
        // lost.
        SetEvent(waiting);
        result = WaitForMultipleObjects(2, h, FALSE, 10000);
        return DWORD{0};
    });
    ASSERT_EQ(WaitForSingleObject(waiting, 5000), WAIT_OBJECT_0);
    SetEvent(data);
    ASSERT_TRUE(waiter.Join());
    // Index 1 is the data event. The stop event at index 0 was never set.
    EXPECT_EQ(result.load(), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(data, 0), WAIT_TIMEOUT); // consumed by the waiter
}

// Two threads wait on one auto-reset event, and the number that gets through is counted.
TEST_F(SyncTest, OneSetOfAnAutoEventReleasesOneOfTwoWaiters) {
    CHandle ev(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    std::atomic<int> nWoken{0};
    auto body = [&] {
        // The counter goes up only for a real wake-up, so a waiter that runs into its timeout does
        // not pass for a released one.
        if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0)
            ++nWoken;
        return DWORD{0};
    };
    CTestThread a(body), b(body);
    // It does not matter whether the threads are waiting yet: the event keeps its signal until one
    // of them takes it.
    SetEvent(ev);
    // Exactly one waiter is released per set; the second set releases the other.
    HANDLE threads[] = {a.Handle(), b.Handle()};
    // A thread handle is signalled when its thread ends, so this waits for whichever of the two is
    // released first.
    DWORD first = WaitForMultipleObjects(2, threads, FALSE, 5000);
    ASSERT_TRUE(first == WAIT_OBJECT_0 || first == WAIT_OBJECT_0 + 1);
    // The count is raised before the thread ends, so it is up to date by now, and the other thread
    // must still be waiting.
    EXPECT_EQ(nWoken.load(), 1);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    SetEvent(ev);
    // Waits for both threads. The one that ended earlier stays signalled and counts at once.
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(nWoken.load(), 2);
}

TEST_F(SyncTest, MutexIsRecursiveAndOwnedByOneThread) {
    // The creating thread owns the mutex from the start, with a count of 1.
    CHandle mutex(CreateMutex(nullptr, TRUE, nullptr));
    ASSERT_NE(mutex.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // count 2

    // Runs on a thread that does not own the mutex: releasing it must fail with ERROR_NOT_OWNER,
    // and the wait then shows whether the mutex is free.
    auto tryFromOtherThread = [&](DWORD dwExpectWait) {
        std::atomic<DWORD> wait{0xDEAD};
        std::atomic<BOOL> release{TRUE};
        std::atomic<DWORD> error{0};
        CTestThread t([&] {
            release = ReleaseMutex(mutex);
            // Read right after the release, before the next call on this thread can change it.
            error = GetLastError();
            wait = WaitForSingleObject(mutex, 0);
            // If the wait got the mutex it is given back. Otherwise the thread would end as its
            // owner and leave it abandoned for the next wait.
            if (wait == WAIT_OBJECT_0)
                ReleaseMutex(mutex);
            return DWORD{0};
        });
        EXPECT_TRUE(t.Join());
        EXPECT_FALSE(release.load());
        EXPECT_EQ(error.load(), static_cast<DWORD>(ERROR_NOT_OWNER));
        EXPECT_EQ(wait.load(), dwExpectWait);
    };
    tryFromOtherThread(WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    tryFromOtherThread(WAIT_TIMEOUT); // still held once
    EXPECT_TRUE(ReleaseMutex(mutex));
    tryFromOtherThread(WAIT_OBJECT_0); // free now
    // The count is back at zero and the other thread has released its own hold, so this thread is
    // no longer the owner.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

// The mutex starts out owned by this thread, so the other one has to block until it is released.
TEST_F(SyncTest, WaitingThreadAcquiresTheMutexWhenItIsReleased) {
    CHandle mutex(CreateMutex(nullptr, TRUE, nullptr));
    CHandle waiting(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> result{0xDEAD};
    std::atomic<BOOL> released{FALSE};
    CTestThread t([&] {
        SetEvent(waiting);
        result = WaitForSingleObject(mutex, 10000);
        // The release succeeds only for the owner, which proves that the wait passed ownership to
        // the waiting thread.
        released = ReleaseMutex(mutex);
        return DWORD{0};
    });
    ASSERT_EQ(WaitForSingleObject(waiting, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t.Handle(), 20), WAIT_TIMEOUT); // blocked on the mutex
    EXPECT_TRUE(ReleaseMutex(mutex));
    ASSERT_TRUE(t.Join());
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    EXPECT_TRUE(released.load());
}

TEST_F(SyncTest, MutexOfAnEndedOwnerIsAbandonedOnce) {
    CHandle mutex(CreateMutex(nullptr, FALSE, nullptr));
    // The thread takes the mutex and ends without releasing it. Its exit code is the result of the
    // wait, so the test can check that it really became the owner.
    CTestThread owner([&] { return WaitForSingleObject(mutex, 0); });
    ASSERT_TRUE(owner.Join());
    DWORD dwCode = 0;
    ASSERT_TRUE(GetExitCodeThread(owner.Handle(), &dwCode));
    ASSERT_EQ(dwCode, WAIT_OBJECT_0);

    CHandle ev(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    HANDLE handles[] = {ev, mutex};
    // The abandoned mutex is at index 1, and the result carries that index just as a normal one
    // would. The event at index 0 is not signalled and is passed over.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_ABANDONED_0 + 1);
    // The abandoning wait acquired it: this thread now owns it, and the state is ordinary again.
    EXPECT_TRUE(ReleaseMutex(mutex));
    // An ordinary result this time: the abandonment is reported to the first wait that acquires
    // the mutex and then forgotten.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST_F(SyncTest, ThreadHandleIsSignalledWhenTheThreadEnds) {
    CHandle go(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    CTestThread t([&] {
        // Holds the thread until the test has looked at its running state. The limit lets it end
        // by itself if the event is never set.
        WaitForSingleObject(go, 10000);
        return DWORD{42};
    });
    ASSERT_NE(t.Handle(), nullptr);
    EXPECT_NE(t.Id(), 0u);
    EXPECT_NE(t.Id(), GetCurrentThreadId());
    DWORD dwCode = 0;
    ASSERT_TRUE(GetExitCodeThread(t.Handle(), &dwCode));
    // While the thread runs, the exit code reads as STILL_ACTIVE. The call itself succeeds, so the
    // return value does not tell whether the thread has ended.
    EXPECT_EQ(dwCode, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t.Handle(), 0), WAIT_TIMEOUT);
    SetEvent(go);
    ASSERT_TRUE(t.Join());
    EXPECT_EQ(WaitForSingleObject(t.Handle(), 0), WAIT_OBJECT_0); // stays signalled
    // The exit code can still be read after the end, as long as the handle is open.
    ASSERT_TRUE(GetExitCodeThread(t.Handle(), &dwCode));
    EXPECT_EQ(dwCode, 42u);
}

TEST_F(SyncTest, ThreadIdsAreStableAndDistinct) {
    DWORD dwMine = GetCurrentThreadId();
    EXPECT_NE(dwMine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), dwMine);
    std::atomic<DWORD> dwSeen{0};
    CTestThread t([&] {
        dwSeen = GetCurrentThreadId();
        return DWORD{0};
    });
    ASSERT_TRUE(t.Join());
    // The id that CreateThread hands to the creator must be the one the thread sees for itself.
    EXPECT_EQ(dwSeen.load(), t.Id());
    EXPECT_NE(dwSeen.load(), dwMine);
}

TEST_F(SyncTest, ClosingAHandleDuringAWaitLeavesTheWaitIntact) {
    // A plain HANDLE, because the test closes it itself. A CHandle would close it a second time at
    // the end.
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    CHandle waiting(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    CHandle setter(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> result{0xDEAD};
    CTestThread t([&] {
        // Both handles are looked up by the wait, but only setter is signalled later. The closed
        // event must neither end the wait nor make it fail.
        HANDLE h[] = {ev, setter};
        SetEvent(waiting);
        result = WaitForMultipleObjects(2, h, FALSE, 10000);
        return DWORD{0};
    });
    ASSERT_EQ(WaitForSingleObject(waiting, 5000), WAIT_OBJECT_0);
    // The waiter holds its own reference once it has looked the handle up: the table, this probe and it.
    std::shared_ptr<CKernelObject> pProbe = LookupKernelObject(ev);
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // Polls until the third reference appears. The waiting event alone would not do, as it is set
    // before the thread enters its wait and the handle could be closed before the lookup.
    while (pProbe.use_count() < 3 && Clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GE(pProbe.use_count(), 3);
    // The probe must go before the close. Otherwise it would keep the event alive itself, and the
    // test would not show that the waiter's reference is enough.
    pProbe.reset();
    EXPECT_TRUE(CloseHandle(ev));
    SetEvent(setter);
    ASSERT_TRUE(t.Join());
    // Index 1 shows that the wait went on after the close and was ended by the setter event.
    EXPECT_EQ(result.load(), WAIT_OBJECT_0 + 1);
}

} // namespace
