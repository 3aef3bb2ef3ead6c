// The component wizard's pages each load their picture, which fits inside the bitmap panel.
#include "creator/ComponentTitlePage.h"
#include "creator/ComponentTypePage.h"
#include "creator/ComponentUrlPage.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Builds the three wizard pages directly, without showing a sheet, and checks that each holds a
// bitmap small enough for its panel.
class WizardBitmapsTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
};

TEST_F(WizardBitmapsTest, EachPageLoadsAPictureThatFitsThePanel) {
    CComponentTypePage typePage("new.tmp");
    // Later pages are given pointers to earlier ones, so they are built in this order and
    // destroyed in reverse.
    CComponentUrlPage urlPage("new.tmp", &typePage);
    CComponentTitlePage titlePage("new.tmp", &typePage, &urlPage);
    for (CWizardPage* pPage : {static_cast<CWizardPage*>(&typePage), static_cast<CWizardPage*>(&urlPage),
                               static_cast<CWizardPage*>(&titlePage)}) {
        ASSERT_NE(pPage->m_hBitmap, nullptr) << pPage->m_nTemplateID;
        BITMAP bm{};
        ASSERT_NE(GetObject(pPage->m_hBitmap, sizeof(bm), &bm), 0);
        EXPECT_GT(bm.bmWidth, 0);
        // The picture must be at least two pixels smaller than the panel each way: a panel 100
        // wide takes at most 98.
        EXPECT_LE(bm.bmWidth, pPage->m_nPanelWidth - 2);
        EXPECT_LE(bm.bmHeight, pPage->m_nPanelHeight - 2);
    }
}

} // namespace
