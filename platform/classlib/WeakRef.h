// CWeakRef: a reference to an object of the class library that reads null once the object is deleted.
#pragma once

#include "platform/classlib/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

// The one guard for objects that may be deleted while a call of theirs is still running: a frame that
// deletes itself when its window goes, a socket or web object that its owner deletes from inside one of
// its notifications, a window whose owner keeps a pointer to it. Take one before the call that may
// delete the object and test it afterwards:
//
//     CWeakRef<CWebObject> self(this);
//     pDlg->DoModal();     // anything may happen in the dialog's message loop
//     if (!self)
//         return;          // deleted meanwhile: touch nothing of it
//
// References are cleared when the object's CObject part is destroyed, after the destructors of the
// classes derived from it have run. For the user-interface thread only, as the objects it guards are.
template <class T> class CWeakRef {
public:
    CWeakRef() = default;
    CWeakRef(std::nullptr_t) {}
    CWeakRef(T* pObject) { Attach(pObject); }

    CWeakRef& operator=(T* pObject) {
        Attach(pObject);
        return *this;
    }
    CWeakRef& operator=(std::nullptr_t) {
        Attach(nullptr);
        return *this;
    }

    // The object, or null once it was deleted (or when none was given).
    T* Get() const { return m_pBlock && m_pBlock->bAlive ? m_pObject : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    void Attach(T* pObject) {
        static_assert(std::is_base_of_v<CObject, T>, "CWeakRef guards objects of the class library");
        m_pObject = pObject;
        m_pBlock = pObject ? static_cast<const CObject*>(pObject)->GetWeakRefBlock() : nullptr;
    }

    T* m_pObject = nullptr;
    std::shared_ptr<const CWeakRefBlock> m_pBlock;
};
