// Icon handles: the system's shared icons, the program's own from its resources, icons made from
// images, and drawing them with their transparency.
#include "platform/gdi/DC.h"
#include "platform/gdi/IconData.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class IconTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
};

TEST_F(IconTest, SystemIconsAreSharedAndSurviveDestroy) {
    HICON hInfo = LoadIcon(nullptr, IDI_ASTERISK);
    ASSERT_NE(hInfo, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, IDI_INFORMATION), hInfo);
    EXPECT_TRUE(DestroyIcon(hInfo));
    EXPECT_FALSE(AfxGetIconImage(hInfo).isNull());
    EXPECT_NE(LoadIcon(nullptr, IDI_HAND), hInfo);
}

TEST_F(IconTest, MissingResourcesAndUnknownHandlesFail) {
    SetLastError(0);
    EXPECT_EQ(LoadIcon(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(4242)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadIcon(nullptr, ""), nullptr);
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(0x7777)));
    EXPECT_EQ(AfxCreateIconFromImage(QImage()), nullptr);
}

TEST_F(IconTest, MadeIconsDrawWithTheirTransparencyAndAreFreedOnce) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 1, QColor(255, 0, 0));
    HICON hCopy = AfxCreateIconFromImage(image);
    ASSERT_NE(hCopy, nullptr);
    image.fill(Qt::transparent); // the icon keeps a copy of the picture it was made from

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 32, nullptr));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            dc.SetPixel(x, y, RGB(0, 0, 255));
    EXPECT_TRUE(DrawIcon(dc.GetSafeHdc(), 2, 2, hCopy));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 255)); // transparent: the background stays
    // Scaled to twice its size, the red pixel covers two by two.
    EXPECT_TRUE(DrawIconEx(dc.GetSafeHdc(), 0, 0, hCopy, 8, 8, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 0, 0));
    dc.SelectObject(pOld);
    EXPECT_TRUE(DestroyIcon(hCopy));
    EXPECT_FALSE(DestroyIcon(hCopy));
}

} // namespace
