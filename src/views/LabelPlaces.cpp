#include "views/LabelPlaces.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {

long long key(int column, int row) {
    return (static_cast<long long>(column) << 32) ^ static_cast<unsigned>(row);
}

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

LabelPlaces::LabelPlaces(const QRect& bounds, int cell)
    : bounds_(bounds), cell_(std::max(4, cell * 2)) {}

template <typename F>
void LabelPlaces::cells(const QRect& box, F&& f) const {
    for (int r = floorDiv(box.top(), cell_); r <= floorDiv(box.bottom(), cell_); ++r)
        for (int c = floorDiv(box.left(), cell_); c <= floorDiv(box.right(), cell_); ++c) f(c, r);
}

std::vector<QRect>& LabelPlaces::bucket(int column, int row) { return grid_[key(column, row)]; }

void LabelPlaces::Take(const QRect& box) {
    if (box.isEmpty()) return;
    cells(box, [&](int c, int r) { bucket(c, r).push_back(box); });
}

bool LabelPlaces::Free(const QRect& box) const {
    bool free = true;
    cells(box, [&](int c, int r) {
        if (!free) return;
        const auto it = grid_.find(key(c, r));
        if (it == grid_.end()) return;
        free = std::none_of(it->second.begin(), it->second.end(),
                            [&](const QRect& b) { return b.intersects(box); });
    });
    return free;
}

std::optional<QPoint> LabelPlaces::Place(QPoint at, QSize size, QPoint anchor, int gap) {
    const auto fits = [&](QPoint corner) {
        const QRect box(corner, size);
        return bounds_.contains(box) && Free(box);
    };
    if (fits(at)) {
        Take(QRect(at, size));
        return at;
    }
    // The boxes round the anchor: right, left, below, above and the four corners, on the
    // ring `gap` away and on one a text's height further out; the nearest first.
    const int w = size.width(), h = size.height();
    std::vector<QPoint> around;
    for (int ring = 0; ring < 2; ++ring) {
        const int g = gap + ring * h;
        for (int dx : {g, -w / 2, -w - g})
            for (int dy : {g, -h / 2, -h - g})
                if (dx != -w / 2 || dy != -h / 2) around.push_back(anchor + QPoint(dx, dy));
    }
    const auto distance = [&](QPoint corner) {
        const QPointF centre = QRectF(corner, QSizeF(size)).center() - QPointF(anchor);
        return std::hypot(centre.x(), centre.y());
    };
    std::stable_sort(around.begin(), around.end(),
                     [&](QPoint a, QPoint b) { return distance(a) < distance(b); });
    for (const QPoint corner : around) {
        if (!fits(corner)) continue;
        Take(QRect(corner, size));
        return corner;
    }
    return std::nullopt;
}

}  // namespace views
