#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "views/LabelPlaces.h"

namespace {

// Texts of 20×10 pixels in a 200×100 picture, labelling points 4 pixels away.
constexpr QSize kText(20, 10);
constexpr int kGap = 4;

views::LabelPlaces places() { return views::LabelPlaces(QRect(0, 0, 200, 100), 10); }

TEST(LabelPlaces, ATextStaysWhereItBelongsWhileThatPlaceIsFree) {
    views::LabelPlaces p = places();
    EXPECT_EQ(p.Place({50, 40}, kText, {50, 40}, kGap), QPoint(50, 40));
    EXPECT_FALSE(p.Free(QRect(60, 45, 5, 5))) << "the place is taken";
    EXPECT_TRUE(p.Free(QRect(70, 40, 5, 5))) << "beside it is free";
    EXPECT_EQ(p.Place({120, 40}, kText, {120, 40}, kGap), QPoint(120, 40));
}

TEST(LabelPlaces, ATextOverAnotherMovesToTheNearestFreePlaceRoundItsPoint) {
    views::LabelPlaces p = places();
    ASSERT_TRUE(p.Place({50, 40}, kText, {50, 40}, kGap));
    // The same place again: above the point on the near ring, whose centre is nearest.
    const std::optional<QPoint> moved = p.Place({50, 40}, kText, {50, 40}, kGap);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, QPoint(50 - kText.width() / 2, 40 - kText.height() - kGap));
    // Each next one takes a place of its own, never over one taken.
    std::vector<QRect> taken = {QRect(QPoint(50, 40), kText), QRect(*moved, kText)};
    for (int i = 0; i < 6; ++i) {
        const std::optional<QPoint> at = p.Place({50, 40}, kText, {50, 40}, kGap);
        ASSERT_TRUE(at) << i;
        const QRect box(*at, kText);
        for (const QRect& other : taken) EXPECT_FALSE(box.intersects(other)) << i;
        taken.push_back(box);
    }
}

TEST(LabelPlaces, ATextWithNoFreePlaceIsLeftOutAndOneOutsideThePictureToo) {
    views::LabelPlaces p = places();
    p.Take(QRect(0, 0, 200, 100));
    EXPECT_FALSE(p.Place({50, 40}, kText, {50, 40}, kGap));
    views::LabelPlaces q = places();
    // Past the right edge, and no place round its point inside the picture.
    EXPECT_FALSE(q.Place({400, 40}, kText, {400, 40}, kGap));
}

// A box taken beyond the picture's edge still holds the part of it inside, and a box
// asked about beyond the edge meets it there too.
TEST(LabelPlaces, ABoxTakenAcrossThePicturesEdgeHoldsItsPlaceOnBothSides) {
    views::LabelPlaces p = places();
    p.Take(QRect(190, -20, 40, 30));
    EXPECT_FALSE(p.Free(QRect(195, 5, 4, 4)));
    EXPECT_FALSE(p.Free(QRect(220, -15, 4, 4)));
    EXPECT_TRUE(p.Free(QRect(240, -15, 4, 4)));
    EXPECT_TRUE(p.Free(QRect(150, 50, 10, 10)));
}

}  // namespace
