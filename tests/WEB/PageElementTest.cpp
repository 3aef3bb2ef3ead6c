// The page element's defaults: an element that overrides nothing.
#include "WEB/PageElement.h"

#include "WEB/Url.h"
#include "platform/gdi/DC.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Overrides nothing; shows the base's flags.
class CPlainElement : public CPageElement {
public:
    using CPageElement::CPageElement;
    int Relayout() const { return m_bRelayout; }
    int Busy() const { return m_bBusy; }
    int PaintOnly() const { return m_bPaintOnly; }
    HWND View() const { return m_hWnd; }
    CWebObject* Owner() const { return m_pOwner; }
    // Puts the flags straight into a chosen state, so a test can start from combinations that
    // construction does not give. The busy flag is left as the constructor set it.
    void SetFlags(int nComplete, int nPaintOnly, int nRelayout) {
        m_bComplete = nComplete;
        m_bPaintOnly = nPaintOnly;
        m_bRelayout = nRelayout;
    }
};

class PageElementTest : public IsolatedTest {};

TEST_F(PageElementTest, ConstructionSetsTheFlags) {
    // No object lies at this address. The pointer serves only as a recognisable value, so the test
    // relies on the element storing its owner without dereferencing it.
    auto* pOwner = reinterpret_cast<CWebObject*>(0x1000);
    CPlainElement element(pOwner);
    EXPECT_EQ(element.Owner(), pOwner);
    EXPECT_EQ(element.Relayout(), 1);
    EXPECT_EQ(element.Busy(), 0);
    EXPECT_EQ(element.PaintOnly(), 0);
    EXPECT_FALSE(element.IsComplete());
    // No application and so no main frame: no view.
    EXPECT_EQ(GetActiveWebView(), nullptr);
    EXPECT_EQ(element.View(), nullptr);
}

TEST_F(PageElementTest, AnElementThatOverridesNothingDoesNothingHarmful) {
    CPlainElement element(nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_TRUE(element.Draw(&dc));
    // The null device context shows that the default reports success without drawing through its
    // argument.
    EXPECT_TRUE(element.Draw(nullptr));
    EXPECT_FALSE(element.DrawBackground(&dc));
    EXPECT_TRUE(element.GetTitle().IsEmpty());
    EXPECT_EQ(element.GetUrlAt(5, 5), nullptr);
    EXPECT_EQ(element.ShowLinkAt(5, 5), nullptr);
    EXPECT_TRUE(element.GetTextAt(5, 5).IsEmpty());
    EXPECT_EQ(element.GetImageAt(5, 5), nullptr);
    EXPECT_FALSE(element.HasSelection());
    EXPECT_FALSE(element.HasBackgroundImage());
    EXPECT_FALSE(element.IsSizePending());

    // Two different nonzero values, so a default that cleared, swapped or moved the point would
    // show.
    int x = 7, y = 9;
    element.Advance(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    // GetBounds leaves the rectangle as the caller filled it, so a caller must initialise it
    // first.
    CRect rect(1, 2, 3, 4);
    element.GetBounds(&rect);
    EXPECT_EQ(rect, CRect(1, 2, 3, 4));

    // The operations without a result run and change nothing.
    element.OnDataArrived();
    element.OnDataComplete();
    element.ScrollToAnchor("top");
    element.OnCommand(23000);
    element.OnMouseMove(1, 1);
    element.OnLButtonDown(1, 1);
    element.SaveImageAt(1, 1);
    element.ReadDisplaySettings();
    element.CopySelection();
    element.Find(FALSE, "text", TRUE, FALSE, FALSE);
    element.UncacheEmbedded();
    element.Stop();
    // Both flags still hold their values from construction: even OnDataComplete does not mark a
    // plain element complete.
    EXPECT_EQ(element.Relayout(), 1);
    EXPECT_FALSE(element.IsComplete());
}

TEST_F(PageElementTest, CompleteOnlyWhenItsOwnCodeSaysSo) {
    CPlainElement element(nullptr);
    // Relayout stays set here, which shows that a pending layout does not hold back completeness.
    element.SetFlags(1, 0, 1);
    EXPECT_TRUE(element.IsComplete());
}

TEST_F(PageElementTest, RedrawForcesANewLayout) {
    CPlainElement element(nullptr);
    // Starts from the reverse of the expected layout flags, so Redraw has to change both, while
    // completeness must survive it.
    element.SetFlags(1, 1, 0);
    element.Redraw();
    EXPECT_EQ(element.Relayout(), 1);
    EXPECT_EQ(element.PaintOnly(), 0);
    EXPECT_TRUE(element.IsComplete());
}

} // namespace
