// GetSystemMetrics and SystemParametersInfo: sizes of the desktop and its icon-title font.
#include "platform/gdi/DC.h"
#include "platform/user/WinUser.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Checks the answers of GetSystemMetrics against a table of ranges, and those of
// SystemParametersInfo by using them: the icon-title font must build and measure text, and the
// work area must fit the screen. The fixture first makes sure that the Qt application exists.
class SystemMetricsTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
};

TEST_F(SystemMetricsTest, SaneValues) {
    struct Case {
        int nIndex;
        int nMin;
        // Equal bounds demand an exact value, as with 32 for SM_CXICON; the wider ranges allow for
        // different desktops. The index 9999 names no metric and must give 0.
        int nMax;
    } cases[] = {
        {SM_CXSCREEN, 320, 20000}, {SM_CYSCREEN, 200, 20000},
        {SM_CXVSCROLL, 6, 40},     {SM_CYHSCROLL, 6, 40},
        {SM_CYCAPTION, 10, 60},    {SM_CXFRAME, 4, 4},
        {SM_CYFRAME, 4, 4},        {SM_CXBORDER, 1, 1},
        {SM_CXEDGE, 2, 2},         {SM_CXICON, 32, 32},
        {SM_CYICON, 32, 32},       {SM_CXSMICON, 16, 16},
        {SM_CYSMICON, 16, 16},     {9999, 0, 0},
    };
    for (const Case& c : cases) {
        // Adds the index to a failure message, which would otherwise show just the numbers.
        SCOPED_TRACE(c.nIndex);
        const int n = GetSystemMetrics(c.nIndex);
        EXPECT_GE(n, c.nMin);
        EXPECT_LE(n, c.nMax);
    }
}

TEST_F(SystemMetricsTest, IconTitleFontAndWorkArea) {
    LOGFONT lf{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0));
    // A negative height asks for a character height rather than a cell height.
    EXPECT_LT(lf.lfHeight, 0);
    EXPECT_GT(lf.lfWeight, 0);
    EXPECT_NE(lf.lfFaceName[0], '\0');
    // The report list builds its fonts from it.
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&font);
    EXPECT_GT(dc.GetTextExtent("Subject").cx, 0);

    RECT rcWork{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0));
    EXPECT_GT(rcWork.right - rcWork.left, 0);
    EXPECT_LE(rcWork.right - rcWork.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(rcWork.bottom - rcWork.top, GetSystemMetrics(SM_CYSCREEN));

    // A missing buffer and an unknown action both have to be refused.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), nullptr, 0));
    EXPECT_FALSE(SystemParametersInfo(0x7777, 0, &rcWork, 0));
}

} // namespace
