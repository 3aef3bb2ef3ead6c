// The handle table that every kind of handle lives in: one table per kind, each with its own range of
// values, its own lock and a counter that never hands a value out twice.
#pragma once

#include "platform/types/WinTypes.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// Every kind of handle the platform hands out. The kind is part of each value, so a handle of one kind
// is never found by another kind's functions.
enum class EHandleKind : uint8_t {
    None = 0,
    Window,
    Menu,
    Accelerator,
    ImageList,
    Icon,
    GdiObject,
    KernelObject,
    Socket,
    HostLookup,
    RegistryKey,
    PropSheetPage,
    FileFind,
    GlobalMemory,
};
constexpr EHandleKind kLastHandleKind = EHandleKind::GlobalMemory;

namespace orvhandle {

static_assert(sizeof(uintptr_t) == 8, "handle values need 64 bits");

// A value is the kind in bits 56 to 62 and a serial number times 4 below it. Bit 63 stays clear, so no
// value is INVALID_HANDLE_VALUE or another negative marker; every value lies above any address a process
// can map, so a pointer used as a handle elsewhere never equals one; and none looks like a resource
// number or a predefined registry key.
constexpr unsigned kKindShift = 56;
constexpr unsigned kSerialShift = 2;
constexpr uint64_t kKindMask = 0x7F;
constexpr uint64_t kLastSerial = (uint64_t{1} << (kKindShift - kSerialShift)) - 1;

constexpr uintptr_t MakeValue(EHandleKind kind, uint64_t nSerial) {
    return (static_cast<uintptr_t>(kind) << kKindShift) | (static_cast<uintptr_t>(nSerial) << kSerialShift);
}

// The kind a value names; None for null and for values no table hands out.
constexpr EHandleKind KindOf(uintptr_t nValue) {
    const uint64_t nKind = (nValue >> kKindShift) & kKindMask;
    if ((nValue >> 63) != 0 || (nValue & ((uintptr_t{1} << kSerialShift) - 1)) != 0 ||
        nKind > static_cast<uint64_t>(kLastHandleKind))
        return EHandleKind::None;
    return static_cast<EHandleKind>(nKind);
}

template <class H> uintptr_t ValueOf(H h) {
    if constexpr (std::is_pointer_v<H>)
        return reinterpret_cast<uintptr_t>(h);
    else
        return static_cast<uintptr_t>(h);
}

template <class H> H HandleOf(uintptr_t nValue) {
    if constexpr (std::is_pointer_v<H>)
        return reinterpret_cast<H>(nValue);
    else
        return static_cast<H>(nValue);
}

} // namespace orvhandle

// The kind of any handle value (EHandleKind::None for null or a value no table made).
template <class H> EHandleKind AfxHandleKind(H h) {
    return orvhandle::KindOf(orvhandle::ValueOf(h));
}

// The records of one kind of handle, by handle value. T is what a handle names (a record, or a pointer
// that owns or shares one); H the handle type; Mutex the table's lock, which may also guard what the
// kind keeps beside its records. Handles only grow, so the records are in creation order.
//
// Functions named ...Locked need the lock held by a CLock on this table; the others take it themselves.
// A null handle, one of another kind, one never made and one removed are all simply not found.
template <class T, class H = HANDLE, class Mutex = std::mutex> class CHandleTable {
public:
    // nFirstSerial is for tests that start a table near the end of its range.
    explicit CHandleTable(EHandleKind kind, uint64_t nFirstSerial = 1)
        : m_kind(kind), m_nNextSerial(nFirstSerial) {
        assert(kind != EHandleKind::None && nFirstSerial > 0);
    }
    CHandleTable(const CHandleTable&) = delete;
    CHandleTable& operator=(const CHandleTable&) = delete;

    // Holds the table's lock for a scope. With a recursive Mutex it may be taken again on the same thread.
    class CLock {
    public:
        explicit CLock(CHandleTable& table) : m_table(table), m_lock(table.m_mutex) {
            if (m_table.m_nDepth++ == 0)
                m_table.m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        ~CLock() {
            if (--m_table.m_nDepth == 0)
                m_table.m_owner.store(std::thread::id(), std::memory_order_relaxed);
        }
        CLock(const CLock&) = delete;
        CLock& operator=(const CLock&) = delete;

    private:
        CHandleTable& m_table;
        std::unique_lock<Mutex> m_lock;
    };

    EHandleKind GetKind() const { return m_kind; }

    // A fresh handle that is in the table only once Insert enters its record, for a record that must know
    // its handle before anyone may find it. Null when the kind's range is used up: values never wrap.
    H NewHandleLocked() {
        AssertLocked();
        if (m_nNextSerial > orvhandle::kLastSerial)
            return H{};
        return orvhandle::HandleOf<H>(orvhandle::MakeValue(m_kind, m_nNextSerial++));
    }
    // Enters the record under a handle from NewHandleLocked; false for any other value.
    bool InsertLocked(H h, T value) {
        AssertLocked();
        const uintptr_t nValue = orvhandle::ValueOf(h);
        if (!IsOwnValue(nValue) ||
            ((nValue >> orvhandle::kSerialShift) & orvhandle::kLastSerial) >= m_nNextSerial)
            return false;
        return m_records.emplace(nValue, std::move(value)).second;
    }
    // A new handle for the record; null when the range is used up.
    H AddLocked(T value) {
        const H h = NewHandleLocked();
        if (h != H{})
            InsertLocked(h, std::move(value));
        return h;
    }
    // The record, which stays where it is until removed; null when the handle names none in this table.
    T* FindLocked(H h) {
        AssertLocked();
        const uintptr_t nValue = orvhandle::ValueOf(h);
        if (!IsOwnValue(nValue))
            return nullptr;
        auto it = m_records.find(nValue);
        return it == m_records.end() ? nullptr : &it->second;
    }
    // Takes the record out; with pRemoved it is moved there, so that the caller can let it go outside
    // the lock. The handle stays refused for good.
    bool RemoveLocked(H h, T* pRemoved = nullptr) {
        AssertLocked();
        auto it = m_records.find(orvhandle::ValueOf(h));
        if (it == m_records.end())
            return false;
        if (pRemoved)
            *pRemoved = std::move(it->second);
        m_records.erase(it);
        return true;
    }
    // Calls fn(H, T&) for every record in creation order; fn must not add or remove records.
    template <class Fn> void ForEachLocked(Fn&& fn) {
        AssertLocked();
        for (auto& [nValue, record] : m_records)
            fn(orvhandle::HandleOf<H>(nValue), record);
    }
    size_t GetCountLocked() const {
        AssertLocked();
        return m_records.size();
    }

    // The same, each under the table's lock.
    H NewHandle() {
        CLock lock(*this);
        return NewHandleLocked();
    }
    bool Insert(H h, T value) {
        CLock lock(*this);
        return InsertLocked(h, std::move(value));
    }
    H Add(T value) {
        CLock lock(*this);
        return AddLocked(std::move(value));
    }
    // A copy of the record (a shared pointer, typically); T{} when there is none.
    T Find(H h) {
        CLock lock(*this);
        const T* p = FindLocked(h);
        return p ? *p : T{};
    }
    bool Contains(H h) {
        CLock lock(*this);
        return FindLocked(h) != nullptr;
    }
    // The removed record, to be let go outside the lock; T{} when there was none.
    T Remove(H h) {
        T removed{};
        CLock lock(*this);
        RemoveLocked(h, &removed);
        return removed;
    }
    // Copies of every record, in creation order.
    std::vector<T> Snapshot() {
        CLock lock(*this);
        std::vector<T> result;
        result.reserve(m_records.size());
        for (auto& [nValue, record] : m_records)
            result.push_back(record);
        return result;
    }

private:
    bool IsOwnValue(uintptr_t nValue) const { return orvhandle::KindOf(nValue) == m_kind; }

    // A ...Locked call without the lock is a race that shows only now and then: catch it every time.
    void AssertLocked() const {
        assert(m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id() &&
               "handle table used without its lock");
    }

    const EHandleKind m_kind;
    Mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_nDepth = 0; // CLocks held by the owner
    uint64_t m_nNextSerial;
    std::map<uintptr_t, T> m_records;
};
