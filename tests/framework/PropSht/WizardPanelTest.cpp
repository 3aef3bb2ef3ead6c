// The wizard page's bitmap panel: its size from the dialog base units, the background fill, the centred
// bitmap and the sunken frame, as the page draws them in the running sheet.
#include "framework/PropSht/WizardPage.h"
#include "framework/PropSht/WizardSheet.h"

#include "platform/dialog/Dialog.h"
#include "platform/docview/WinApp.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Draws a wizard page inside a running wizard and compares single pixels of the picture with the
// expected frame, fill and bitmap colours. SetUp replaces the application's light and dark palette
// colours, so the frame has values the test knows. Render opens the sheet, grabs the page at the
// first idle moment and cancels. The sample points are computed from the page's own panel size,
// because that size depends on the font.
const ORV_DLGTEMPLATE g_panelDialogs[] = {
    {400, WS_CHILD | WS_CAPTION, 0, 0, 0, 276, 140, "Panel", "MS Sans Serif", 8, nullptr, 0},
};
const ORV_RESOURCE_TABLE g_panelTable = {nullptr, 0, g_panelDialogs, 1};

const UINT ID_GREEN_BITMAP = 7101; // 20 x 10, all RGB(0, 200, 0)
const COLORREF TEAL = RGB(0, 128, 128);
// These two differ from each other, from TEAL and from the bitmap's green, so a sampled pixel can
// match only one part of the panel.
const QColor HIGHLIGHT(250, 240, 230);
const QColor SHADOW(60, 70, 80);

class WizardPanelTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        m_hInstance = AfxRegisterResourceTable(&g_panelTable);
        ASSERT_NE(m_hInstance, nullptr);
        // The palette belongs to the whole application, so it is kept here and put back in
        // TearDown; otherwise later tests would draw with these colours.
        m_savedPalette = QApplication::palette();
        QPalette palette = m_savedPalette;
        palette.setColor(QPalette::Light, HIGHLIGHT);
        palette.setColor(QPalette::Dark, SHADOW);
        QApplication::setPalette(palette);
    }
    void TearDown() override {
        AfxSetPropSheetIdleHook(nullptr);
        QApplication::setPalette(m_savedPalette);
    }

    // Runs a wizard of the one page and returns the page as it is drawn.
    QImage Render(CWizardPage& page) {
        CWizardSheet sheet;
        EXPECT_TRUE(sheet.AddPage(&page));
        QImage image;
        AfxSetPropSheetIdleHook([&](HWND hSheet) -> BOOL {
            HWND hPage = reinterpret_cast<HWND>(SendMessage(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            // Without a widget the image stays null, which the callers' checks on the image catch.
            if (QWidget* pWidget = WidgetFromHwnd(hPage)) {
                image = pWidget->grab().toImage();
                image = image.scaled(pWidget->size()); // one image pixel per window pixel
            }
            // Posted so that the sheet closes only after the hook has returned with the picture
            // taken.
            PostMessage(hSheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            return FALSE;
        });
        sheet.DoModal();
        return image;
    }

    CWinApp m_app{"web"};
    HINSTANCE m_hInstance = nullptr;
    QPalette m_savedPalette;
};

// A COLORREF keeps red in its lowest byte, unlike Qt's packed RGB, so the channels are taken out
// one by one.
QColor Colour(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

TEST_F(WizardPanelTest, PanelIs80By140DialogUnitsOfTheWizardFont) {
    CWizardPage page(ID_GREEN_BITMAP, TEAL, 400, m_hInstance);
    const SIZE base = AfxGetDialogBaseUnits("MS Sans Serif", 8);
    EXPECT_EQ(page.m_nBaseX, base.cx);
    EXPECT_EQ(page.m_nBaseY, base.cy);
    // A base unit spans 4 horizontal or 8 vertical dialog units, and adding half the divisor
    // rounds to the nearest pixel. With a base height of 13, 13 * 140 = 1820, and (1820 + 4) / 8
    // gives 228 for the exact 227.5.
    EXPECT_EQ(page.m_nPanelWidth, (base.cx * 80 + 2) / 4);
    EXPECT_EQ(page.m_nPanelHeight, (base.cy * 140 + 4) / 8);
    ASSERT_NE(page.m_hBitmap, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObject(page.m_hBitmap, sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, 20);
    EXPECT_EQ(bm.bmHeight, 10);
}

TEST_F(WizardPanelTest, SmallBitmapIsCentredOnTheFillInsideASunkenFrame) {
    CWizardPage page(ID_GREEN_BITMAP, TEAL, 400, m_hInstance);
    // Keeps the check box out of the picture, as the other drawing tests do.
    page.m_bShowCheckBox = FALSE;
    const QImage image = Render(page);
    const int w = page.m_nPanelWidth, h = page.m_nPanelHeight;
    ASSERT_GT(image.width(), w);
    ASSERT_GE(image.height(), h); // the panel is as high as the page

    // The frame: shadow at the left and top, highlight at the right and bottom.
    struct {
        int x, y;
        QColor colour;
    } const cases[] = {
        {0, h / 2, SHADOW},
        {w / 2, 0, SHADOW},
        {0, 0, SHADOW},
        {w - 1, h / 2, HIGHLIGHT},
        {w / 2, h - 1, HIGHLIGHT},
        {w - 1, h - 1, HIGHLIGHT},
        {1, 1, Colour(TEAL)},
        {w - 3, h - 3, Colour(TEAL)},
        {w / 2, 3, Colour(TEAL)},
        {(w - 20) / 2, (h - 10) / 2, QColor(0, 200, 0)},
        {(w - 20) / 2 + 19, (h - 10) / 2 + 9, QColor(0, 200, 0)},
        {(w - 20) / 2 - 1, (h - 10) / 2, Colour(TEAL)},
        {(w - 20) / 2 + 20, (h - 10) / 2 + 9, Colour(TEAL)},
    };
    // The bitmap covers 20 columns from (w - 20) / 2. For w = 120 these are 50 to 69, so columns
    // 49 and 70 must already show the fill. The rows work the same way with a height of 10.
    for (const auto& c : cases)
        EXPECT_EQ(image.pixelColor(c.x, c.y), c.colour) << "at " << c.x << "," << c.y;
    // Nothing of the panel to its right.
    EXPECT_NE(image.pixelColor(w + 1, h / 2), HIGHLIGHT);
    EXPECT_NE(image.pixelColor(w + 1, h / 2), Colour(TEAL));
}

TEST_F(WizardPanelTest, BitmapAsLargeAsThePanelIsDrawnWithoutTheFill) {
    CWizardPage page(ID_GREEN_BITMAP, TEAL, 400, m_hInstance);
    page.m_bShowCheckBox = FALSE;
    // The loaded bitmap is freed first, because the next line overwrites the only handle the page
    // holds to it.
    DeleteObject(page.m_hBitmap);
    // Two pixels less each way is exactly the area inside the one-pixel frame, so no fill may
    // remain visible.
    page.m_hBitmap = CreateBitmap(page.m_nPanelWidth - 2, page.m_nPanelHeight - 2, 1, 32, nullptr); // black
    ASSERT_NE(page.m_hBitmap, nullptr);
    const QImage image = Render(page);
    const int w = page.m_nPanelWidth, h = page.m_nPanelHeight;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(0, 0, 0)) << "at " << x << "," << y;
    EXPECT_EQ(image.pixelColor(0, h / 2), SHADOW);
    EXPECT_EQ(image.pixelColor(w - 1, h / 2), HIGHLIGHT);
}

TEST_F(WizardPanelTest, PageWithoutItsBitmapDrawsNoPanel) {
    CWizardPage page(7199, TEAL, 400, m_hInstance);
    page.m_bShowCheckBox = FALSE;
    EXPECT_EQ(page.m_hBitmap, nullptr);
    const QImage image = Render(page);
    // A null image would return an invalid colour for each point, and the inequality checks below
    // would pass without testing anything.
    ASSERT_FALSE(image.isNull());
    EXPECT_NE(image.pixelColor(0, page.m_nPanelHeight / 2), SHADOW);
    EXPECT_NE(image.pixelColor(page.m_nPanelWidth - 1, page.m_nPanelHeight / 2), HIGHLIGHT);
    EXPECT_NE(image.pixelColor(1, 1), Colour(TEAL));
}

} // namespace
