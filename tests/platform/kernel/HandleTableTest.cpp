// The handle table itself: values that name their kind, never come twice, never leave their range, and
// records that only the table's own kind finds.
#include "platform/kernel/HandleTable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks handle tables from the outside: values are drawn from tables of different kinds and
// compared, and records are looked up, refused and removed through them. Add draws a new value and
// enters its record in one step, while NewHandle only draws the value and leaves Insert to enter
// the record later. The calls whose names end in Locked need a CLock guard on the same table, so
// the tests open one just before using them. Records are mostly strings, which lets an empty
// string stand for a record that was not found.
typedef CHandleTable<std::string> CNameTable;

// The list must hold one entry for each kind up to kLastHandleKind. The static_assert in the first
// test compares the two, so a kind added to the enum stops the build until it is listed here. A
// kind listed twice would fail that test too, because two fresh tables of one kind give the same
// values.
const EHandleKind kEveryKind[] = {
    EHandleKind::Window,       EHandleKind::Menu,        EHandleKind::Accelerator,   EHandleKind::ImageList,
    EHandleKind::Icon,         EHandleKind::GdiObject,   EHandleKind::KernelObject,  EHandleKind::Socket,
    EHandleKind::HostLookup,   EHandleKind::RegistryKey, EHandleKind::PropSheetPage, EHandleKind::FileFind,
    EHandleKind::GlobalMemory,
};

uintptr_t ValueOf(HANDLE h) {
    return reinterpret_cast<uintptr_t>(h);
}

// Three handles are drawn from a fresh table of each kind, and the values are checked as plain
// numbers.
TEST(HandleTableTest, EveryKindsValuesNameItAndLookLikeNothingElse) {
    static_assert(std::size(kEveryKind) == static_cast<size_t>(kLastHandleKind));
    int nLocal = 0;
    // One stack address and one heap address serve as samples of real pointers, both as lower
    // bounds for handle values and as values that must have no kind.
    const auto nStack = reinterpret_cast<uintptr_t>(&nLocal);
    const auto pHeap = std::make_unique<int>();
    const auto nHeap = reinterpret_cast<uintptr_t>(pHeap.get());
    // The set is kept across the kinds, so it catches a value shared by two tables as well as one
    // repeated within a table.
    std::set<uintptr_t> seen;
    for (EHandleKind kind : kEveryKind) {
        SCOPED_TRACE(static_cast<int>(kind));
        CNameTable table(kind);
        for (int i = 0; i < 3; ++i) {
            const HANDLE h = table.Add("x");
            const uintptr_t n = ValueOf(h);
            EXPECT_EQ(kind, AfxHandleKind(h));
            EXPECT_TRUE(seen.insert(n).second) << "two kinds share a value";
            EXPECT_EQ(0u, n % 4);
            // A value that fits in 16 bits would pass for a resource number wherever a parameter
            // takes either a number or a pointer.
            EXPECT_FALSE(IS_INTRESOURCE(h));
            EXPECT_NE(INVALID_HANDLE_VALUE, h);
            EXPECT_GT(static_cast<intptr_t>(n), 0) << "a handle is never a negative marker";
            EXPECT_GT(n, nStack) << "above every address, so no pointer used as a handle equals one";
            EXPECT_GT(n, nHeap);
        }
    }
    // Values no table makes belong to no kind.
    for (uintptr_t n : {uintptr_t{0}, uintptr_t{4}, uintptr_t{0x20000}, nStack, nHeap, ~uintptr_t{0},
                        orvhandle::MakeValue(EHandleKind::Menu, 1) + 1})
        EXPECT_EQ(EHandleKind::None, orvhandle::KindOf(n)) << std::hex << n;
}

// Each table is offered the other's handle, then values that neither of them gave out.
TEST(HandleTableTest, AHandleOfAnotherKindOrAnUnknownOneIsNotFound) {
    CNameTable menus(EHandleKind::Menu);
    CNameTable windows(EHandleKind::Window);
    const HANDLE hMenu = menus.Add("menu");
    const HANDLE hWindow = windows.Add("window");
    // Both tables are at the same serial: only the kind tells the two values apart.
    EXPECT_NE(hMenu, hWindow);
    EXPECT_EQ("menu", menus.Find(hMenu));
    EXPECT_EQ("window", windows.Find(hWindow));
    EXPECT_FALSE(menus.Contains(hWindow));
    EXPECT_FALSE(windows.Contains(hMenu));
    // Removing with a foreign handle gives back an empty record, and the next line shows that the
    // menu table still has its own.
    EXPECT_EQ("", windows.Remove(hMenu));
    EXPECT_TRUE(menus.Contains(hMenu));

    // The value 4 higher keeps the alignment of a handle but was not given out by menus. The value
    // 1 higher breaks the alignment.
    const HANDLE unknown[] = {nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(ValueOf(hMenu) + 4),
                              reinterpret_cast<HANDLE>(ValueOf(hMenu) + 1)};
    for (HANDLE h : unknown) {
        SCOPED_TRACE(ValueOf(h));
        EXPECT_FALSE(menus.Contains(h));
        // The guard starts after Contains and ends with the pass, so no call without Locked in its
        // name runs while it is held.
        CNameTable::CLock lock(menus);
        EXPECT_FALSE(menus.RemoveLocked(h));
        // Only values that NewHandle gave may be entered.
        EXPECT_FALSE(menus.InsertLocked(h, "forged"));
    }
    CNameTable::CLock lock(menus);
    EXPECT_FALSE(menus.InsertLocked(hMenu, "again")) << "a handle names one record";
    EXPECT_FALSE(menus.InsertLocked(hWindow, "other kind"));
    // The count is still 1, so none of the refused inserts left a record behind.
    EXPECT_EQ(1u, menus.GetCountLocked());
}

// Serials are not recycled: a value once removed must stay unknown however many handles follow.
TEST(HandleTableTest, ARemovedHandleStaysRefusedAfterManyNewOnes) {
    CNameTable table(EHandleKind::Icon);
    const HANDLE hFirst = table.Add("first");
    EXPECT_EQ("first", table.Remove(hFirst));
    uintptr_t nLast = ValueOf(hFirst);
    // Passes with an even i remove their handle again, so 5000 of the 10000 records stay. The
    // first record is gone as well, which makes 5000 the exact count at the end.
    for (int i = 0; i < 10000; ++i) {
        const HANDLE h = table.Add("next");
        ASSERT_GT(ValueOf(h), nLast) << "handles only grow";
        nLast = ValueOf(h);
        if (i % 2 == 0)
            table.Remove(h);
    }
    EXPECT_FALSE(table.Contains(hFirst));
    EXPECT_EQ("", table.Remove(hFirst));
    CNameTable::CLock lock(table);
    EXPECT_EQ(5000u, table.GetCountLocked());
}

// The second constructor argument sets where the serials start, which reaches the end of the range
// without drawing all the values before it.
TEST(HandleTableTest, TheLastValueOfAKindIsTheLastOneItGives) {
    // From kLastSerial - 1 there are two handles left, so "a" and "b" succeed and "c" gets null.
    CNameTable table(EHandleKind::Socket, orvhandle::kLastSerial - 1);
    const HANDLE hBeforeLast = table.Add("a");
    const HANDLE hLast = table.Add("b");
    ASSERT_NE(nullptr, hBeforeLast);
    ASSERT_NE(nullptr, hLast);
    EXPECT_EQ(EHandleKind::Socket, AfxHandleKind(hLast));
    // Rather than wrap into its own old values or the next kind's range, the table gives none.
    EXPECT_EQ(nullptr, table.Add("c"));
    // Drawing a value without a record fails in the same way, so the refusal comes from the
    // used-up range.
    EXPECT_EQ(nullptr, table.NewHandle());
    EXPECT_EQ("b", table.Find(hLast));
    CNameTable::CLock lock(table);
    // The failed Add entered nothing, and the two earlier records are untouched.
    EXPECT_EQ(2u, table.GetCountLocked());
}

// Drawing the value and entering the record are separate steps here, with another Add in between.
TEST(HandleTableTest, AReservedHandleIsFoundOnlyOnceItsRecordIsEntered) {
    CNameTable table(EHandleKind::Window);
    // The value is taken now, so it is lower than hLater although its record is entered after that
    // one.
    const HANDLE hEarly = table.NewHandle();
    const HANDLE hLater = table.Add("later");
    EXPECT_FALSE(table.Contains(hEarly));
    EXPECT_TRUE(table.Insert(hEarly, "early"));
    // Records are in the order of their handles, which is the order they were begun in.
    const std::vector<std::string> expected = {"early", "later"};
    EXPECT_EQ(expected, table.Snapshot());
    std::vector<HANDLE> handles;
    CNameTable::CLock lock(table);
    // The walk passes each handle along with its record and must run under the guard, in the same
    // handle order as Snapshot.
    table.ForEachLocked([&](HANDLE h, std::string&) { handles.push_back(h); });
    EXPECT_EQ((std::vector<HANDLE>{hEarly, hLater}), handles);
}

// Four threads add 2000 records each to one table with no locking of their own.
TEST(HandleTableTest, ThreadsAddingAtOnceGetDistinctHandles) {
    CHandleTable<int> table(EHandleKind::KernelObject);
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // The outer vector has its full size before the threads start, and each thread appends only to
    // its own inner vector, so the test needs no lock.
    std::vector<std::vector<HANDLE>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(table.Add(t));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<HANDLE> all;
    for (int t = 0; t < kThreads; ++t)
        for (HANDLE h : made[t]) {
            // The record is the number of the thread that added it, so a handle that leads to
            // another thread's record shows up here.
            EXPECT_EQ(t, table.Find(h));
            all.insert(h);
        }
    // A set drops duplicates, so it reaches 4 * 2000 = 8000 only if no two adds got the same
    // value.
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), all.size());
}

// The mutex type is a template parameter. With a recursive one, a second guard on the same thread
// may be opened inside the first.
TEST(HandleTableTest, ARecursiveLockStaysHeldUntilTheOutermostGuardEnds) {
    CHandleTable<int, HANDLE, std::recursive_mutex> table(EHandleKind::Menu);
    CHandleTable<int, HANDLE, std::recursive_mutex>::CLock outer(table);
    const HANDLE h = table.AddLocked(1);
    {
        // The end of this inner guard must not mark the table as unlocked, or the lookup after the
        // block would be stopped as a call without the lock.
        CHandleTable<int, HANDLE, std::recursive_mutex>::CLock inner(table);
        EXPECT_NE(nullptr, table.FindLocked(h));
    }
    // Still locked by the outer guard: a ...Locked call here is legal.
    ASSERT_NE(nullptr, table.FindLocked(h));
    EXPECT_EQ(1, *table.FindLocked(h));
}

#ifndef NDEBUG
// The check for a held lock is expected only in builds without NDEBUG, hence the condition around
// this test.
TEST(HandleTableDeathTest, ALockedCallWithoutTheLockStopsTheProgram) {
    // In this style the child process runs the test again from its start rather than going on from
    // a bare fork, which is the sounder choice once other tests have used threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CNameTable table(EHandleKind::Menu);
    const HANDLE h = table.Add("x");
    // The second argument is a pattern that must match what the dying process writes to stderr, so
    // the wording of that message is part of the test.
    EXPECT_DEATH(table.FindLocked(h), "without its lock");
}
#endif

} // namespace
