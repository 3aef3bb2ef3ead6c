// CWeakRef: references that read null once their object is gone, however it went.
#include "platform/classlib/WeakRef.h"
#include "platform/user/CmdTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

const UINT ID_CLOSE_ITSELF = 40100;
const UINT ID_STAY = 40101;

// A command target that deletes itself from inside its own command handler, as a frame or a finished
// transfer does.
class CSelfDeleting : public CCmdTarget {
public:
    explicit CSelfDeleting(int* pnDeleted) : m_pnDeleted(pnDeleted) {}
    ~CSelfDeleting() override { ++*m_pnDeleted; }

    afx_msg void OnCloseItself() { delete this; }
    afx_msg void OnStay() { ++m_nStayed; }

    int m_nStayed = 0;

private:
    int* m_pnDeleted;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfDeleting, CCmdTarget)
ON_COMMAND(ID_CLOSE_ITSELF, OnCloseItself)
ON_COMMAND(ID_STAY, OnStay)
END_MESSAGE_MAP()

// A class of the library that is copied, as exceptions are.
class CCopied : public CObject {
public:
    explicit CCopied(int n) : m_n(n) {}
    CCopied(const CCopied&) = default;
    CCopied& operator=(const CCopied&) = default;
    int m_n;
};

} // namespace

TEST(WeakRef, AnObjectDeletedInItsOwnHandlerReadsNullAfterwards) {
    int nDeleted = 0;
    auto* pTarget = new CSelfDeleting(&nDeleted);
    CWeakRef<CSelfDeleting> ref(pTarget);

    // A handler that leaves the object alone leaves the reference alone.
    EXPECT_TRUE(ref->OnCmdMsg(ID_STAY, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(ref.Get(), pTarget);
    EXPECT_EQ(ref->m_nStayed, 1);

    EXPECT_TRUE(pTarget->OnCmdMsg(ID_CLOSE_ITSELF, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(nDeleted, 1);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.operator->(), nullptr);
}

TEST(WeakRef, CopiesAndMovesFollowTheSameObject) {
    int nDeleted = 0;
    auto* pTarget = new CSelfDeleting(&nDeleted);
    CWeakRef<CSelfDeleting> first(pTarget);
    CWeakRef<CSelfDeleting> copy(first);
    CWeakRef<CSelfDeleting> assigned;
    EXPECT_EQ(assigned.Get(), nullptr);
    assigned = copy;
    CWeakRef<CSelfDeleting> moveSource(pTarget);
    CWeakRef<CSelfDeleting> moved(std::move(moveSource));
    CWeakRef<CCmdTarget> asBase(pTarget);
    CWeakRef<CObject> asRoot(pTarget);
    for (CSelfDeleting* p : {first.Get(), copy.Get(), assigned.Get(), moved.Get()})
        EXPECT_EQ(p, pTarget);
    EXPECT_EQ(asBase.Get(), pTarget);
    EXPECT_EQ(asRoot.Get(), pTarget);

    delete pTarget;
    for (CSelfDeleting* p : {first.Get(), copy.Get(), assigned.Get(), moved.Get()})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(asBase.Get(), nullptr);
    EXPECT_EQ(asRoot.Get(), nullptr);

    // A reference made again, or set to another object, follows that one.
    int nOther = 0;
    auto pOther = std::make_unique<CSelfDeleting>(&nOther);
    first = pOther.get();
    EXPECT_EQ(first.Get(), pOther.get());
    EXPECT_EQ(copy.Get(), nullptr);
    first = nullptr;
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(CWeakRef<CSelfDeleting>(nullptr).Get(), nullptr);
}

TEST(WeakRef, AReferenceOutlivesItsObject) {
    CWeakRef<CCopied> ref;
    {
        CCopied local(7);
        ref = &local;
        EXPECT_EQ(ref->m_n, 7);
    }
    // The object's memory is gone; the reference still answers, from what it shares with the others.
    EXPECT_EQ(ref.Get(), nullptr);
    CWeakRef<CCopied> later(ref);
    EXPECT_EQ(later.Get(), nullptr);
}

TEST(WeakRef, ACopiedObjectHasReferencesOfItsOwn) {
    auto pOriginal = std::make_unique<CCopied>(1);
    CWeakRef<CCopied> toOriginal(pOriginal.get());
    CCopied copy(*pOriginal);
    CWeakRef<CCopied> toCopy(&copy);
    CCopied assigned(2);
    CWeakRef<CCopied> toAssigned(&assigned);
    assigned = *pOriginal;

    pOriginal.reset();
    EXPECT_EQ(toOriginal.Get(), nullptr);
    EXPECT_EQ(toCopy.Get(), &copy);
    EXPECT_EQ(toAssigned.Get(), &assigned);
    EXPECT_EQ(toAssigned->m_n, 1);
}
