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
        const fs::path peer = fs::path(ORVANTA_BINARY_DIR) / "bin" / "embed_raw_peer";
        ASSERT_TRUE(fs::exists(peer)) << "tests/peers/embed_raw_peer is not built";
        const std::string strCommand = AfxWindowsPath(peer.string()) + " good";
        const std::string strKey = std::string("CLSID\\") + kClsid + "\\LocalServer32";
        ASSERT_EQ(ERROR_SUCCESS, RegSetValue(HKEY_CLASSES_ROOT, strKey.c_str(), REG_SZ, strCommand.c_str(),
                                             static_cast<DWORD>(strCommand.size())));
        m_file = m_env.TempDir() / "object.tmp";
        std::ofstream(m_file) << "any bytes: the peer does not read them";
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
