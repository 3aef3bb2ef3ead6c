// The ".gop" directory file of a phone-book location, saved and loaded again with its query.
#include "tests/Tolvex/TolvexTestSupport.h"

#include "platform/docview/FrameWnd.h"
#include "platform/kernel/Path.h"

#include <gtest/gtest.h>

#include <filesystem>

// Fills the fixture's list with a location, saves it, and opens the file in a second document, so
// the kind and query checked at the end have passed through the file.
TEST_F(GopherWindowTest, APhoneBookFileKeepsItsQuery) {
    CGopherListCtrl& list = List();
    list.m_strHost = "cso.example";
    list.m_strConnectedHost = "cso.example";
    list.m_nPort = 105;
    list.m_nKind = GOPHER_KIND_PHONE;
    list.SetPhoneQuery("smith department=sales");
    // A different search text shows that the two are not mixed up.
    list.SetSearchText("unrelated");
    const std::filesystem::path file = m_env.Root() / "phone.gop";
    ASSERT_TRUE(m_pDoc->OnSaveDocument(AfxWindowsPath(file.string()).c_str()));
    m_pFrame->ShowWindow(SW_HIDE);
    CTolvexDoc loaded;
    // The document is on the stack, so the framework must not delete it.
    loaded.m_bAutoDelete = FALSE;
    ASSERT_TRUE(loaded.OnOpenDocument(AfxWindowsPath(file.string()).c_str()));
    EXPECT_EQ(loaded.List().m_nKind, GOPHER_KIND_PHONE);
    EXPECT_EQ(loaded.List().GetPhoneQuery(), "smith department=sales");
}
