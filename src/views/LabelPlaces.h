#pragma once

// The places the texts of a drawing take, so that no text overprints another: a text
// stays where it belongs when that place is free; otherwise it takes the nearest free
// place beside the point it labels; when there is none it is left out. The vector
// diagram places its run numbers and values so, on the screen and on paper alike.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <unordered_map>
#include <vector>

namespace views {

class LabelPlaces {
public:
    // Texts are kept inside `bounds` (the target's area); `cell` is about a text's height.
    LabelPlaces(const QRect& bounds, int cell);

    // The box is taken, whatever was there.
    void Take(const QRect& box);
    bool Free(const QRect& box) const;

    // The top-left corner for a text of `size` that belongs with its corner at `at`,
    // labelling the point `anchor`: `at` itself when that box is free, else the nearest
    // free box touching a ring round the anchor `gap` pixels wide, else none. The place
    // returned is taken.
    std::optional<QPoint> Place(QPoint at, QSize size, QPoint anchor, int gap);

private:
    std::vector<QRect>& bucket(int column, int row);
    template <typename F>
    void cells(const QRect& box, F&& f) const;

    QRect bounds_;
    int cell_;
    std::unordered_map<long long, std::vector<QRect>> grid_;
};

}  // namespace views
