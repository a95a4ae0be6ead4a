#pragma once

// The places the texts of a drawing take, so that no text overprints another: a text
// stays where it belongs when that place is free; otherwise it takes the nearest free
// place beside the point it labels; when there is none it is left out. The vector
// diagram places its run numbers and values so, on the screen and on paper alike.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace views {

class LabelPlaces {
public:
    // Texts are kept inside `bounds` (the target's area).
    explicit LabelPlaces(const QRect& bounds);

    // The box is taken, whatever was there.
    void Take(const QRect& box);
    bool Free(const QRect& box) const;

    // The top-left corner for a text of `size` that belongs with its corner at `at`,
    // labelling the point `anchor`: `at` itself when that box is free, else the nearest
    // free box touching a ring round the anchor `gap` pixels wide, else none. The place
    // returned is taken.
    std::optional<QPoint> Place(QPoint at, QSize size, QPoint anchor, int gap);

private:
    // The places round an anchor, nearest first, as offsets from it: the same for every
    // text of one size, so worked out once per size.
    const std::vector<QPoint>& around(QSize size, int gap);

    // Whether any pixel of `box` (within bounds_) is taken; `set` takes them all.
    bool anyTaken(const QRect& box) const;
    void setTaken(const QRect& box);
    template <class Each>
    bool eachWord(const QRect& box, Each each) const;

    QRect bounds_;
    // The taken pixels of `bounds_`, a bit each, row by row: a diagram asks about a
    // few thousand boxes where hundreds are taken, each answered by a dozen words.
    int words_ = 0;
    std::vector<std::uint64_t> taken_;
    // The taken boxes reaching past `bounds_`, whole.
    std::vector<QRect> outside_;
    std::map<std::tuple<int, int, int>, std::vector<QPoint>> around_;
};

}  // namespace views
