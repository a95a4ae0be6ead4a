#include "views/LabelPlaces.h"

#include <algorithm>
#include <cmath>

namespace views {

LabelPlaces::LabelPlaces(const QRect& bounds) : bounds_(bounds) {
    if (bounds_.isEmpty()) return;
    words_ = (bounds_.width() + 63) / 64;
    taken_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>(bounds_.height()), 0);
}

namespace {

// The bits of one word from bit `from` to bit `to`, both within it.
std::uint64_t span(int from, int to) {
    const std::uint64_t high = to == 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (to + 1)) - 1;
    return high & ~((std::uint64_t(1) << from) - 1);
}

}  // namespace

// Each word of the taken bits that `box` covers, by its index, with the mask of the
// box's bits in it; stops as soon as `each` answers true, and says whether it did.
template <class Each>
bool LabelPlaces::eachWord(const QRect& box, Each each) const {
    const QRect in = box & bounds_;
    if (in.isEmpty()) return false;
    const int x0 = in.left() - bounds_.left(), x1 = in.right() - bounds_.left();
    for (int y = in.top() - bounds_.top(); y <= in.bottom() - bounds_.top(); ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * words_;
        for (int w = x0 / 64; w <= x1 / 64; ++w)
            if (each(row + w, span(w == x0 / 64 ? x0 % 64 : 0, w == x1 / 64 ? x1 % 64 : 63))) return true;
    }
    return false;
}

bool LabelPlaces::anyTaken(const QRect& box) const {
    return eachWord(box, [this](std::size_t i, std::uint64_t bits) { return (taken_[i] & bits) != 0; });
}

void LabelPlaces::setTaken(const QRect& box) {
    eachWord(box, [this](std::size_t i, std::uint64_t bits) {
        taken_[i] |= bits;
        return false;
    });
}

void LabelPlaces::Take(const QRect& box) {
    if (box.isEmpty()) return;
    if (!bounds_.contains(box)) outside_.push_back(box);
    setTaken(box);
}

bool LabelPlaces::Free(const QRect& box) const {
    if (box.isEmpty()) return true;
    // A box reaching past the bounds may meet one kept only in the list of those.
    if (!bounds_.contains(box) &&
        std::any_of(outside_.begin(), outside_.end(), [&](const QRect& b) { return b.intersects(box); }))
        return false;
    return !anyTaken(box);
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
