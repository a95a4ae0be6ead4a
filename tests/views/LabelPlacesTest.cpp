#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "views/LabelPlaces.h"

namespace {

// Texts of 20×10 pixels in a 200×100 picture, labelling points 4 pixels away.
constexpr QSize kText(20, 10);
constexpr int kGap = 4;

views::LabelPlaces places() { return views::LabelPlaces(QRect(0, 0, 200, 100)); }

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

// Against every box taken, one by one: the same answer for boxes inside, across and
// beyond the edges of a picture that does not start at the origin, at word edges too.
TEST(LabelPlaces, AnswersAsEveryTakenBoxWould) {
    const QRect bounds(-30, 20, 131, 70);
    std::mt19937 random(7);
    const auto box = [&] {
        std::uniform_int_distribution<int> x(-60, 130), y(0, 110), w(1, 70), h(1, 14);
        return QRect(x(random), y(random), w(random), h(random));
    };
    views::LabelPlaces p(bounds);
    std::vector<QRect> taken;
    for (int i = 0; i < 400; ++i) {
        const QRect b = box();
        const bool free = std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(b); });
        ASSERT_EQ(p.Free(b), free) << i;
        if (i % 3 == 0) {
            p.Take(b);
            taken.push_back(b);
        }
        const QSize size(1 + i % 25, 1 + i % 9);
        const QPoint at(b.topLeft());
        const std::optional<QPoint> placed = p.Place(at, size, at, 3);
        if (!placed) continue;
        const QRect put(*placed, size);
        EXPECT_TRUE(bounds.contains(put)) << i;
        for (const QRect& t : taken) ASSERT_FALSE(t.intersects(put)) << i;
        taken.push_back(put);
    }
}

}  // namespace
