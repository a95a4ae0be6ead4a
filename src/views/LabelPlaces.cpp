#include "views/LabelPlaces.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

LabelPlaces::LabelPlaces(const QRect& bounds, int cell)
    : bounds_(bounds), cell_(std::max(4, cell * 2)) {
    left_ = floorDiv(bounds_.left(), cell_);
    top_ = floorDiv(bounds_.top(), cell_);
    columns_ = std::max(0, floorDiv(bounds_.right(), cell_) - left_ + 1);
    rows_ = std::max(0, floorDiv(bounds_.bottom(), cell_) - top_ + 1);
    grid_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

void LabelPlaces::Take(const QRect& box) {
    if (box.isEmpty()) return;
    const int c0 = floorDiv(box.left(), cell_) - left_, c1 = floorDiv(box.right(), cell_) - left_;
    const int r0 = floorDiv(box.top(), cell_) - top_, r1 = floorDiv(box.bottom(), cell_) - top_;
    if (c0 < 0 || r0 < 0 || c1 >= columns_ || r1 >= rows_) outside_.push_back(box);
    for (int r = std::max(r0, 0); r <= std::min(r1, rows_ - 1); ++r)
        for (int c = std::max(c0, 0); c <= std::min(c1, columns_ - 1); ++c)
            grid_[static_cast<std::size_t>(r) * columns_ + c].push_back(box);
}

bool LabelPlaces::Free(const QRect& box) const {
    const auto meets = [&](const std::vector<QRect>& boxes) {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const QRect& b) { return b.intersects(box); });
    };
    const int c0 = floorDiv(box.left(), cell_) - left_, c1 = floorDiv(box.right(), cell_) - left_;
    const int r0 = floorDiv(box.top(), cell_) - top_, r1 = floorDiv(box.bottom(), cell_) - top_;
    // A box reaching past the grid may meet one kept only in the list of those.
    if ((c0 < 0 || r0 < 0 || c1 >= columns_ || r1 >= rows_) && meets(outside_)) return false;
    for (int r = std::max(r0, 0); r <= std::min(r1, rows_ - 1); ++r)
        for (int c = std::max(c0, 0); c <= std::min(c1, columns_ - 1); ++c)
            if (meets(grid_[static_cast<std::size_t>(r) * columns_ + c])) return false;
    return true;
}

const std::vector<QPoint>& LabelPlaces::around(QSize size, int gap) {
    const std::tuple<int, int, int> key(size.width(), size.height(), gap);
    auto it = around_.find(key);
    if (it != around_.end()) return it->second;
    // The boxes round the anchor: right, left, below, above and the four corners, on the
    // ring `gap` away and on one a text's height further out; the nearest first.
    const int w = size.width(), h = size.height();
    std::vector<QPoint> offsets;
    for (int ring = 0; ring < 2; ++ring) {
        const int g = gap + ring * h;
        for (int dx : {g, -w / 2, -w - g})
            for (int dy : {g, -h / 2, -h - g})
                if (dx != -w / 2 || dy != -h / 2) offsets.emplace_back(dx, dy);
    }
    const auto distance = [&](QPoint offset) {
        const QPointF centre = QRectF(offset, QSizeF(size)).center();
        return std::hypot(centre.x(), centre.y());
    };
    std::stable_sort(offsets.begin(), offsets.end(),
                     [&](QPoint a, QPoint b) { return distance(a) < distance(b); });
    return around_.emplace(key, std::move(offsets)).first->second;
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
    for (const QPoint offset : around(size, gap)) {
        const QPoint corner = anchor + offset;
        if (!fits(corner)) continue;
        Take(QRect(corner, size));
        return corner;
    }
    return std::nullopt;
}

}  // namespace views
