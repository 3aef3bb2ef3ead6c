// The container's item with a server that keeps to the protocol: loading, the verb and the state it
// leaves, the status text and the extent the server sends, the saved object sent back when it closes,
// and the server's end with the close.
#include "platform/ole/OleClientItem.h"

#include "platform/kernel/Path.h"
#include "platform/registry/Registry.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char kClsid[] = "{3C0F2A51-77B4-4E0D-8A19-6B2D5E0C9F13}";

class OleClientItemTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_NO_FATAL_FAILURE(RegisterPeer("good"));
        m_file = m_env.TempDir() / "object.tmp";
        std::ofstream(m_file) << "any bytes: the peer does not read them";
    }
    void RegisterPeer(const std::string& strArguments) {
        const fs::path peer = fs::path(ORVANTA_BINARY_DIR) / "bin" / "embed_raw_peer";
        ASSERT_TRUE(fs::exists(peer)) << "tests/peers/embed_raw_peer is not built";
        const std::string strCommand = AfxWindowsPath(peer.string()) + " " + strArguments;
        const std::string strKey = std::string("CLSID\\") + kClsid + "\\LocalServer32";
        ASSERT_EQ(ERROR_SUCCESS, RegSetValue(HKEY_CLASSES_ROOT, strKey.c_str(), REG_SZ, strCommand.c_str(),
                                             static_cast<DWORD>(strCommand.size())));
    }

    fs::path m_file;
    CMessageBoxRecorder m_boxes;
};

TEST_F(OleClientItemTest, AServerThatKeepsToTheProtocolIsShownAndClosed) {
    CLSID clsid = CLSID_NULL;
    ASSERT_EQ(CLSIDFromString(kClsid, &clsid), S_OK);
    COleClientItem item;
    ASSERT_TRUE(item.CreateFromFile(AfxWindowsPath(m_file.string()).c_str(), clsid));
    EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::loadedState));
    const pid_t pid = static_cast<pid_t>(item.GetServerProcessId());
    ASSERT_GT(pid, 0);

    ASSERT_TRUE(item.DoVerb(OLEIVERB_SHOW, nullptr));
    // Offscreen, and without a view, the object is open in the server's own window.
    EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::openState));
    EXPECT_EQ(item.GetInPlaceWindow(), nullptr);
    EXPECT_STREQ(item.GetServerMessageText(), "Peer ready");
    SIZE size{0, 0};
    ASSERT_TRUE(item.GetExtent(&size));
    EXPECT_EQ(size.cx, 6000);
    EXPECT_EQ(size.cy, 3000);

    item.Close(OLECLOSE_SAVEIFDIRTY);
    EXPECT_EQ(std::string(item.GetNativeData().begin(), item.GetNativeData().end()), "saved");
    EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::loadedState));
    EXPECT_EQ(item.GetServerProcessId(), 0u);
    EXPECT_NE(kill(pid, 0), 0) << "the server still runs after the close";
    EXPECT_EQ(m_boxes.GetCount(), 0);
}

// The place a server asks for (its resize bar) becomes the item's position by default, and so the place
// that every later SetItemRects gives the object; a container that overrides OnGetItemPosition keeps its own.
TEST_F(OleClientItemTest, APlaceTheServerAsksForBecomesTheItemsPosition) {
    class CFixedItem : public COleClientItem {
    public:
        void OnGetItemPosition(CRect& rPosition) override { rPosition = CRect(0, 0, 640, 480); }
    };
    COleClientItem item;
    CRect rect(1, 1, 1, 1);
    item.OnGetItemPosition(rect);
    EXPECT_TRUE(rect.IsRectEmpty()) << "without a view and a place asked for the item has no place";
    EXPECT_FALSE(item.OnChangeItemPosition(CRect(10, 20, 210, 170))) << "an item not in place moves nothing";
    item.OnGetItemPosition(rect);
    EXPECT_EQ(rect, CRect(10, 20, 210, 170));

    CFixedItem fixed;
    fixed.OnChangeItemPosition(CRect(10, 20, 210, 170));
    fixed.OnGetItemPosition(rect);
    EXPECT_EQ(rect, CRect(0, 0, 640, 480));
}

// A key that the server hands on is taken only when a server may hand it on: Alt and a letter or digit,
// or a function key, with known modifiers. Any other breaks the link as garbage does.
TEST_F(OleClientItemTest, OnlyTheKeysAServerHandsOnAreTakenFromIt) {
    struct Case {
        unsigned nKey;
        unsigned nModifiers;
        bool bTaken;
    } const cases[] = {
        {0x74, 0, true},  // F5
        {0x87, 7, true},  // F24 with Shift, Ctrl and Alt
        {'H', 4, true},   // Alt+H
        {'5', 5, true},   // Alt+Shift+5
        {'H', 0, false},  // typing
        {'H', 1, false},  // Shift+H is typing too
        {'H', 2, false},  // Ctrl+H is the server's
        {0x0D, 4, false}, // Alt+Return
        {0x88, 0, false}, // past F24
        {0x74, 8, false}, // a modifier nobody knows
        {'h', 4, false},  // no virtual key
    };
    CLSID clsid = CLSID_NULL;
    ASSERT_EQ(CLSIDFromString(kClsid, &clsid), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nKey) + " " + std::to_string(c.nModifiers));
        ASSERT_NO_FATAL_FAILURE(
            RegisterPeer("key " + std::to_string(c.nKey) + " " + std::to_string(c.nModifiers)));
        const int nBoxes = m_boxes.GetCount();
        COleClientItem item;
        ASSERT_TRUE(item.CreateFromFile(AfxWindowsPath(m_file.string()).c_str(), clsid));
        // The item is not in place: a key taken goes nowhere, and the show is answered.
        EXPECT_EQ(item.DoVerb(OLEIVERB_SHOW, nullptr) != FALSE, c.bTaken);
        if (c.bTaken) {
            EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::openState));
            EXPECT_EQ(m_boxes.GetCount(), nBoxes);
            item.Close(OLECLOSE_NOSAVE);
        } else {
            EXPECT_EQ(item.GetServerProcessId(), 0u) << "the server of a broken link still runs";
            ASSERT_EQ(m_boxes.GetCount(), nBoxes + 1);
            EXPECT_NE(std::string(m_boxes.GetLast().strText).find("no answer of the embedding protocol"),
                      std::string::npos)
                << m_boxes.GetLast().strText;
        }
    }
}

TEST_F(OleClientItemTest, AnUnregisteredClassIsReported) {
    CLSID clsid = CLSID_NULL;
    ASSERT_EQ(CLSIDFromString("{3C0F2A51-77B4-4E0D-8A19-6B2D5E0C9F14}", &clsid), S_OK);
    COleClientItem item;
    EXPECT_FALSE(item.CreateFromFile(AfxWindowsPath(m_file.string()).c_str(), clsid));
    EXPECT_EQ(item.GetItemState(), static_cast<UINT>(COleClientItem::emptyState));
    ASSERT_EQ(m_boxes.GetCount(), 1);
    EXPECT_STREQ(m_boxes.GetLast().strText, "The program that shows this object is not registered.");
}

} // namespace
