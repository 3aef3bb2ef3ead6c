// Regions: creation, combination and hit tests.
#include "platform/gdi/Region.h"

#include <gtest/gtest.h>

// Builds small regions through CRgn and probes them with the kind that is returned, with points,
// with rectangles and with bounding boxes. The first test reuses one destination for several
// combinations, so each result must replace what the destination held before. The second covers
// ellipses, empty regions and rectangles given with swapped edges.
TEST(Region, CombineModesAndKinds) {
    CRgn a, b, dst;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 0, 15, 10));
    ASSERT_TRUE(dst.CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetObjectType(dst), static_cast<DWORD>(OBJ_REGION));

    // Region a spans x 0 to 10 and b spans 5 to 15, so they share 5 to 10. XOR leaves two strips,
    // 0 to 5 and 10 to 15, and is therefore the one complex result.
    const struct {
        int nMode;
        int nKind;
        POINT in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 5}, {2, 5}},   {RGN_OR, SIMPLEREGION, {12, 5}, {16, 5}},
        {RGN_XOR, COMPLEXREGION, {2, 5}, {7, 5}},  {RGN_DIFF, SIMPLEREGION, {2, 5}, {7, 5}},
        {RGN_COPY, SIMPLEREGION, {2, 5}, {12, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dst.CombineRgn(&a, &b, c.nMode), c.nKind) << c.nMode;
        EXPECT_TRUE(dst.PtInRegion(c.in.x, c.in.y)) << c.nMode;
        EXPECT_FALSE(dst.PtInRegion(c.out.x, c.out.y)) << c.nMode;
    }
    EXPECT_EQ(dst.CombineRgn(&a, &a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(dst.CombineRgn(&a, &b, 99), ERROR);
    EXPECT_EQ(CombineRgn(dst, a, nullptr, RGN_OR), ERROR);

    // The destination may be a source.
    EXPECT_EQ(a.CombineRgn(&a, &b, RGN_OR), SIMPLEREGION);
    CRect box;
    EXPECT_EQ(a.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 15, 10));
}

TEST(Region, EllipsesAndRectangleTests) {
    CRgn ellipse;
    ASSERT_TRUE(ellipse.CreateEllipticRgn(0, 0, 40, 40));
    EXPECT_TRUE(ellipse.PtInRegion(20, 20));
    EXPECT_FALSE(ellipse.PtInRegion(1, 1)); // the corner of the square is outside the ellipse
    CRect corner(0, 0, 4, 4);
    EXPECT_FALSE(ellipse.RectInRegion(&corner));
    // The ellipse reaches x 40 at mid-height, so a partial overlap is enough.
    CRect touching(30, 18, 60, 22);
    EXPECT_TRUE(ellipse.RectInRegion(&touching));
    CRect apart(41, 0, 60, 40);
    EXPECT_FALSE(ellipse.RectInRegion(&apart));

    CRgn empty;
    ASSERT_TRUE(empty.CreateRectRgn(0, 0, 0, 0));
    EXPECT_FALSE(empty.RectInRegion(&touching));
    // Starts at a nonzero position so that the null rectangle below shows the call wrote it.
    CRect box(1, 1, 1, 1);
    EXPECT_EQ(empty.GetRgnBox(&box), NULLREGION);
    EXPECT_TRUE(CRect(box).IsRectNull());
    // Swapped edges are taken as the same rectangle.
    CRgn swapped, normal;
    swapped.CreateRectRgn(10, 10, 0, 0);
    normal.CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(swapped.EqualRgn(&normal));
    empty.SetRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(empty.EqualRgn(&normal));
}
