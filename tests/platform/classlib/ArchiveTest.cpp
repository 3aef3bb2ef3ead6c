// CArchive's byte format both ways: integers, strings of every length form, objects by class, truncation.
#include "platform/classlib/Archive.h"
#include "platform/classlib/MemFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Checks the archive's byte format in memory, in both directions. Store runs a callback on a
// storing archive and returns the bytes it produced; Load hands bytes to a callback through a
// loading archive, and LoadFailureCause turns an archive exception from Load into its cause code.
// The tests compare stored bytes with hand-built ones, read them back, or feed in damaged and
// shortened data. Small CObject classes supply the objects, and a count of live nodes shows
// whether a failed load leaves one behind.
Bytes Store(const std::function<void(CArchive&)>& fn, int nBufSize = 4096) {
    CMemFile file;
    CArchive ar(&file, CArchive::store, nBufSize);
    fn(ar);
    // The archive buffers its output, so the file holds all the bytes only after Close; the copy
    // below depends on this order.
    ar.Close();
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Loads from a heap block of exactly the data's size, so the sanitizer sees any read past its end.
void Load(const Bytes& data, const std::function<void(CArchive&)>& fn, int nBufSize = 4096) {
    // Empty input still gets a one-byte block, but the file is told a length of 0, so the first
    // read must already fail.
    std::unique_ptr<BYTE[]> pBlock(new BYTE[data.size() ? data.size() : 1]);
    std::copy(data.begin(), data.end(), pBlock.get());
    // The file works directly on pBlock, which is declared first and so is destroyed after both
    // the archive and the file.
    CMemFile file(pBlock.get(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load, nBufSize);
    fn(ar);
    // Skipped when fn throws; the exception then passes through to the caller, which
    // LoadFailureCause relies on.
    ar.Close();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

int LoadFailureCause(const Bytes& data, const std::function<void(CArchive&)>& fn) {
    // Only archive exceptions become a cause. Anything else, such as a failed allocation, escapes
    // and fails the test, and a load without an exception gives none, which matches no expected
    // failure.
    try {
        Load(data, fn);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// A serialisable node: a value and a reference to another node (not owned).
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    LONG m_nValue = 0;
    // Loading points this at an object the archive created, so whoever loads a node must also free
    // the nodes reached through it.
    CTestNode* m_pOther = nullptr;
    // Raised by the constructor and lowered by the destructor, so equal counts before and after a
    // load mean that each node it built was destroyed.
    static int s_nAlive;
    CTestNode() { ++s_nAlive; }
    ~CTestNode() override { --s_nAlive; }
    void Serialize(CArchive& ar) override {
        // Both branches must keep the same order, value first. Writing m_pOther runs the other
        // node's Serialize when that node has not been stored yet, so its bytes are nested inside
        // this one's.
        if (ar.IsStoring()) {
            ar << m_nValue;
            ar << m_pOther;
        } else {
            ar >> m_nValue;
            ar >> m_pOther;
        }
    }
};
int CTestNode::s_nAlive = 0;
// The 2 goes into the stored class tag, and data carrying another schema is refused with
// badSchema.
IMPLEMENT_SERIAL(CTestNode, CObject, 2)

// A class that reads its older schemas.
class CTestVersioned : public CObject {
    DECLARE_SERIAL(CTestVersioned)
public:
    // Starts at 0, which no test stores, so a match with 1 or 3 proves that Serialize ran and set
    // it.
    UINT m_nLoadedSchema = 0;
    void Serialize(CArchive& ar) override {
        // Nothing is written when storing, so a stored object consists of its class tag alone.
        if (ar.IsLoading())
            m_nLoadedSchema = ar.GetObjectSchema();
    }
};
// The flag makes the archive pass an older schema on to Serialize, where a class without it, like
// CTestNode, would be refused.
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 3)

class CTestOther : public CObject {
    DECLARE_SERIAL(CTestOther)
};
IMPLEMENT_SERIAL(CTestOther, CObject, 1)

class CTestDynamicOnly : public CObject {
    DECLARE_DYNCREATE(CTestDynamicOnly)
};
// Has run-time class data but no serial support: its schema is 0xFFFF, and a tag naming it is
// answered with badClass.
IMPLEMENT_DYNCREATE(CTestDynamicOnly, CObject)

Bytes NewClassTag(WORD wSchema, const std::string& strName) {
    // A new class is 0xFFFF, the schema, the name length and the name without a terminator, words
    // low byte first. Schema 2 with "CTestNode" gives FF FF 02 00 09 00 and nine letters. The high
    // length byte is fixed at 0, so names must stay below 256 characters.
    return Concat({{0xFF, 0xFF, static_cast<BYTE>(wSchema), static_cast<BYTE>(wSchema >> 8),
                    static_cast<BYTE>(strName.size()), 0x00},
                   Text(strName)});
}

} // namespace

TEST(ArchiveTest, IntegersAreLittleEndianBothWays) {
    Bytes bytes = Store([](CArchive& ar) {
        // The casts choose the operator and with it the width: 1+1+2+2+4+4 bytes, plus 4 for the
        // plain int 7, make 18. The two -2 values differ only in how many FF bytes follow FE.
        ar << static_cast<BYTE>(0xAB) << 'A' << static_cast<WORD>(0x1234) << static_cast<short>(-2)
           << static_cast<LONG>(-2) << static_cast<DWORD>(0x01020304) << 7;
    });
    EXPECT_EQ(bytes, (Bytes{0xAB, 0x41, 0x34, 0x12, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02,
                            0x01, 0x07, 0x00, 0x00, 0x00}));

    Load(bytes, [](CArchive& ar) {
        BYTE by;
        char ch;
        WORD w;
        short n;
        LONG l;
        DWORD dw;
        int i;
        ar >> by >> ch >> w >> n >> l >> dw >> i;
        EXPECT_EQ(by, 0xAB);
        EXPECT_EQ(ch, 'A');
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(n, -2);
        EXPECT_EQ(l, -2);
        EXPECT_EQ(dw, 0x01020304u);
        EXPECT_EQ(i, 7);
        // Shows that the seven reads used up exactly what the seven writes produced.
        EXPECT_TRUE(ar.IsBufferEmpty());
    });
}

TEST(ArchiveTest, StringLengthFormsAtEveryBoundary) {
    // Lengths up to 254 take one byte. From 255 on, FF announces a word, and from 0xFFFF on, a
    // word of FF FF announces a double word. So 70000, which is 0x11170, becomes FF FF FF 70 11 01
    // 00.
    struct Case {
        size_t nLength;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFE, {0xFF, 0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        std::string strText(c.nLength, 'x');
        // A changing pattern exposes a refill that skips or repeats bytes, which a run of one
        // letter would hide.
        for (size_t i = 0; i < strText.size(); ++i)
            strText[i] = static_cast<char>('a' + i % 26);
        // A small buffer makes long strings cross many refills.
        Bytes bytes = Store([&](CArchive& ar) { ar << CString(strText); }, 64);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix);
        // No terminator is stored: the size is the length prefix plus the characters.
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.nLength);
        Load(
            bytes,
            [&](CArchive& ar) {
                CString str;
                ar >> str;
                EXPECT_EQ(str.str(), strText);
            },
            64);
    }
}

TEST(ArchiveTest, ReaderAcceptsLongerLengthFormsForShortStrings) {
    // The writer would store 5 as a single byte; here the same length comes in the word and double
    // word forms, which the reader must follow as marked.
    const Bytes forms[] = {
        Concat({{0xFF, 0x05, 0x00}, Text("hello")}),
        Concat({{0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00}, Text("hello")}),
    };
    for (const Bytes& bytes : forms) {
        Load(bytes, [](CArchive& ar) {
            CString str;
            ar >> str;
            EXPECT_EQ(str, "hello");
        });
    }
}

TEST(ArchiveTest, StringsKeepEveryByteValue) {
    std::string strBytes;
    // Covers 0, which must not end the string, and FF, which inside the text must not be taken for
    // a length marker.
    for (int i = 0; i < 256; ++i)
        strBytes += static_cast<char>(i);
    Bytes bytes = Store([&](CArchive& ar) { ar << CString(strBytes); });
    Load(bytes, [&](CArchive& ar) {
        CString str;
        ar >> str;
        EXPECT_EQ(str.str(), strBytes);
    });
}

TEST(ArchiveTest, ObjectsByClassWithSchemaAndBackReferences) {
    CTestNode a, b;
    a.m_nValue = 10;
    a.m_pOther = &b;
    b.m_nValue = 20;
    b.m_pOther = &a; // a cycle: b refers back to a
    Bytes bytes = Store([&](CArchive& ar) {
        ar << &a;
        ar << &b; // already written inside a: a reference
        ar << static_cast<CObject*>(nullptr);
    });

    // Index 1 is the class, 2 is a, 3 is b.
    Bytes expected = Concat({NewClassTag(2, "CTestNode"),
                             {0x0A, 0x00, 0x00, 0x00}, // a's value
                             {0x01, 0x80},             // b: a known class
                             {0x14, 0x00, 0x00, 0x00}, // b's value
                             {0x02, 0x00},             // b's other: a
                             {0x03, 0x00},             // b again
                             {0x00, 0x00}});           // null
    // A class reference has the high bit set, so class 1 is 0x8001, stored as 01 80, while object
    // a is plain 02 00. An object gets its index before its contents are written; that lets b name
    // a while a is still being stored, and ends the cycle.
    EXPECT_EQ(bytes, expected);

    Load(bytes, [](CArchive& ar) {
        CTestNode* pA = nullptr;
        CTestNode* pB = nullptr;
        CTestOther placeholder;
        // Starts non-null, so the null checked at the end must have come from the archive.
        CObject* pNull = &placeholder;
        ar >> pA >> pB >> pNull;
        // Ownership is taken before the ASSERT lines, which return early on failure. The nodes do
        // not own each other, so each is freed once despite the cycle.
        std::unique_ptr<CTestNode> ownA(pA), ownB(pB);
        ASSERT_NE(pA, nullptr);
        ASSERT_NE(pB, nullptr);
        EXPECT_TRUE(pA->IsKindOf(RUNTIME_CLASS(CTestNode)));
        EXPECT_EQ(pA->m_nValue, 10);
        EXPECT_EQ(pB->m_nValue, 20);
        EXPECT_EQ(pA->m_pOther, pB);
        EXPECT_EQ(pB->m_pOther, pA);
        EXPECT_EQ(pNull, nullptr);
    });
}

TEST(ArchiveTest, VersionableSchemaIsHandedToTheObject) {
    // Schema 1 is older than the class's 3, and both must load through the same Serialize.
    for (WORD wSchema : {WORD(1), WORD(3)}) {
        Bytes bytes = NewClassTag(wSchema, "CTestVersioned");
        Load(bytes, [&](CArchive& ar) {
            std::unique_ptr<CObject> pOb(ar.ReadObject(RUNTIME_CLASS(CTestVersioned)));
            auto* pVersioned = dynamic_cast<CTestVersioned*>(pOb.get());
            ASSERT_NE(pVersioned, nullptr);
            EXPECT_EQ(pVersioned->m_nLoadedSchema, wSchema);
        });
    }
    // Stored with the current schema, without the versionable bit.
    CTestVersioned ob;
    // The class is declared with VERSIONABLE_SCHEMA | 3, yet the tag holds only 03 00.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << &ob; }), NewClassTag(3, "CTestVersioned"));
}

TEST(ArchiveTest, DamagedObjectDataRaisesTheRightCause) {
    // A complete node body: the value 1, then a null reference for m_pOther.
    const Bytes nodeData = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    struct Case {
        const char* pszWhat;
        Bytes data;
        // Null accepts an object of any class, so the failure has to come from the data itself.
        const CRuntimeClass* pRequested;
        int nCause;
    } cases[] = {
        {"unknown class name", Concat({NewClassTag(1, "CNoSuchClass"), nodeData}), nullptr,
         CArchiveException::badClass},
        {"wrong schema", Concat({NewClassTag(1, "CTestNode"), nodeData}), nullptr,
         CArchiveException::badSchema},
        {"another class than asked for", NewClassTag(1, "CTestOther"), RUNTIME_CLASS(CTestNode),
         CArchiveException::badClass},
        {"class without a creator", NewClassTag(0xFFFF, "CTestDynamicOnly"), nullptr,
         CArchiveException::badClass},
        {"object reference never defined", {0x05, 0x00}, nullptr, CArchiveException::badIndex},
        {"class reference never defined", {0x03, 0x80}, nullptr, CArchiveException::badIndex},
        {"class reference to an object", Concat({NewClassTag(2, "CTestNode"), {1, 0, 0, 0, 0x02, 0x80}}),
         nullptr, CArchiveException::badIndex},
        {"object reference to a class", Concat({NewClassTag(2, "CTestNode"), {1, 0, 0, 0, 0x01, 0x00}}),
         nullptr, CArchiveException::badIndex},
    };
    // In the last two cases the node's class takes index 1 and the node index 2. Its m_pOther then
    // uses 2 as a class (02 80) or 1 as an object (01 00): the index exists but is of the wrong
    // kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        int nAliveBefore = CTestNode::s_nAlive;
        // p owns nothing until ReadObject returns, so when it throws after creating a node, the
        // archive has to free that node.
        EXPECT_EQ(LoadFailureCause(
                      c.data, [&](CArchive& ar) { std::unique_ptr<CObject> p(ar.ReadObject(c.pRequested)); }),
                  c.nCause);
        // A half-read object is not left behind.
        EXPECT_EQ(CTestNode::s_nAlive, nAliveBefore);
    }
}

TEST(ArchiveTest, TruncatedDataRaisesEndOfFileAndReadsNothingBeyond) {
    // The stored data is 334 bytes: 4 for the LONG, 1+5 and 3+300 for the strings, 15 for the
    // class tag and 6 for the node. Cuts run from 0 to 333, so the complete data, which would
    // load, is left out.
    Bytes full = Store([](CArchive& ar) {
        ar << static_cast<LONG>(0x11223344) << CString("hello") << CString(std::string(300, 'z'));
        CTestNode node;
        ar << &node;
    });
    // Every cut inside the data is caught; the block is exactly the cut's size.
    for (size_t nCut = 0; nCut < full.size(); ++nCut) {
        SCOPED_TRACE(nCut);
        Bytes cut(full.begin(), full.begin() + nCut);
        int nAliveBefore = CTestNode::s_nAlive;
        EXPECT_EQ(LoadFailureCause(cut,
                                   [](CArchive& ar) {
                                       LONG l;
                                       CString s1, s2;
                                       // The reads must mirror the order of the writes, so that
                                       // each cut falls inside an item that is still being asked
                                       // for.
                                       ar >> l >> s1 >> s2;
                                       std::unique_ptr<CObject> p(ar.ReadObject(RUNTIME_CLASS(CTestNode)));
                                   }),
                  CArchiveException::endOfFile);
        EXPECT_EQ(CTestNode::s_nAlive, nAliveBefore);
    }
}

TEST(ArchiveTest, LongLengthBeyondTheDataIsEndOfFileNotAHugeAllocation) {
    // The length reads as 0x7FFFFFF0, nearly 2 GB, with five bytes behind it. Reserving it all up
    // front could fail with an exception that LoadFailureCause does not catch.
    Bytes bytes = Concat({{0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F}, Text("short")});
    EXPECT_EQ(LoadFailureCause(bytes,
                               [](CArchive& ar) {
                                   CString str;
                                   ar >> str;
                               }),
              CArchiveException::endOfFile);
}

TEST(ArchiveTest, DirectionIsEnforcedAndLoadingCloseGivesBackReadAhead) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        BYTE by;
        EXPECT_TRUE(ar.IsStoring());
        try {
            ar >> by;
            ADD_FAILURE() << "read from a storing archive";
        } catch (const CArchiveException& e) {
            // The cause names what the archive can do, not what was tried: reading from a storing
            // archive gives writeOnly.
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
        // The refused read leaves the archive usable, and these two values put 8 bytes into the
        // file.
        ar << static_cast<LONG>(1) << static_cast<LONG>(2);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    LONG l = 0;
    ar >> l;
    try {
        ar << l;
        ADD_FAILURE() << "write to a loading archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    // Close moves the file back over what was buffered but not read. All 8 bytes fit in the buffer
    // and 4 were consumed, so the position has to be checked after this call.
    ar.Close();
    // The archive read ahead, but the file stands right behind the one value it consumed.
    EXPECT_EQ(file.GetPosition(), 4u);
    // Close detaches the archive from the file but leaves the file open, as the position check
    // above needs.
    EXPECT_EQ(ar.GetFile(), nullptr);
}

TEST(ArchiveTest, RuntimeClassesByNameAndKind) {
    EXPECT_EQ(CRuntimeClass::FromName("CTestNode"), RUNTIME_CLASS(CTestNode));
    EXPECT_EQ(CRuntimeClass::FromName("CFileException"), RUNTIME_CLASS(CFileException));
    // Class names are matched with their exact case.
    EXPECT_EQ(CRuntimeClass::FromName("ctestnode"), nullptr);
    CFileException e;
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(e.IsKindOf(RUNTIME_CLASS(CArchiveException)));
    EXPECT_FALSE(e.IsSerializable());
    // CreateObject returns a new object that the caller must delete.
    std::unique_ptr<CObject> pOb(RUNTIME_CLASS(CTestNode)->CreateObject());
    EXPECT_TRUE(pOb->IsKindOf(RUNTIME_CLASS(CTestNode)));
    EXPECT_TRUE(pOb->IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CTestDynamicOnly)->m_wSchema, 0xFFFFu);
}
