#include "print/PageLegends.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "Version.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/Printer.h"
#include "forms/Surface.h"
#include "forms/TextLines.h"
#include "state/State.h"
#include "views/Diagram.h"
#include "views/DrawFactors.h"

namespace print {

namespace {

// The layout constants in the target's pixels: c × k × m, halves to even.
struct Units {
    double u;
    int operator()(double c) const { return static_cast<int>(vb::RoundHalfEven(c * u)); }
};

int centred(const forms::Surface& t, const QString& text) {
    return static_cast<int>(vb::RoundHalfEven(t.ScaleWidth() - t.TextWidth(text))) / 2;
}

void font(forms::Surface& t, double size, bool bold, bool italic) {
    t.FontSize = size;
    t.FontBold = bold;
    t.FontItalic = italic;
}

// The text in lines no wider than `width`, broken between words, at most `most` of
// them, cut with "…" only where it still does not fit.
QStringList wrapped(const forms::Surface& t, const QString& text, double width, int most) {
    return forms::WrapText(text, width, most, [&](const QString& s) { return t.TextWidth(s); });
}

// The height of a line of text in the target's current font, in its pixels.
int lineHeight(const forms::Surface& t) {
    return static_cast<int>(std::ceil(t.TextHeight(QStringLiteral("Ag"))));
}

// Title and job header: centred across the top of a portrait sheet, down the left
// side of a landscape one; a line too long for its room goes on in further lines
// (a name is never cut while lines remain), and the lines below it move down.
// `directionY` differs between the diagram and the shaft line. Returns the top of the
// room below the header, where its last line begins, and the boxes its lines take.
struct HeaderEnd {
    int bottom;      // where the next line of the header would stand
    int lastLeft;    // where its last line begins
    int textBottom;  // the bottom of the last line's letters
    std::vector<QRect> boxes;
};
HeaderEnd header(forms::Surface& t, const QString& title, bool titleItalic, double k,
                 const Units& u, int directionY, const std::function<int(int)>& right = {}) {
    const bool portrait = forms::printerOrientation() == forms::vbPRORPortrait;
    std::vector<QRect> boxes;
    const auto put = [&](int x, int y, const QString& text) {
        t.TextOut(x, y, text);
        boxes.emplace_back(x, y, static_cast<int>(std::ceil(t.TextWidth(text))), lineHeight(t));
    };
    t.ForeColor = forms::vbBlack;
    font(t, 12 * k, true, titleItalic);
    put(portrait ? centred(t, title) : u(27), u(27), title);
    font(t, 10 * k, false, true);
    const QString station = QStringLiteral("Станция: ") + gStanciaName;
    const QString unit = QStringLiteral("Агрегат: ") + gAgregatName;
    const QString type = QStringLiteral("Тип: ") + gTypeName;
    const QString date = QStringLiteral("Дата: ") + vb::DateOnlyText(gDate.date());
    const QString direction = QStringLiteral("Направление: ") +
                              (gDirection >= 1 && gDirection <= 6 ? gDirectionName[gDirection] : QString());
    const int next = u(13);  // from one header line to the next
    int shift = 0, lastLeft = u(27);
    const int W = static_cast<int>(t.ScaleWidth());
    // One header line at design height `y`; returns how many lines it took.
    const auto line = [&](int y, const QString& text, int most) {
        y += shift;
        const int room = portrait ? W - 2 * u(27) : right ? right(y) - u(27) : W - 2 * u(27);
        const QStringList lines = wrapped(t, text, std::max(room, u(60)), most);
        for (const QString& l : lines) {
            lastLeft = portrait ? centred(t, l) : u(27);
            put(lastLeft, y, l);
            y += next;
        }
        shift += (static_cast<int>(lines.size()) - 1) * next;
    };
    // Names are whole in as many lines as a field of theirs can need.
    constexpr int kNameLines = 6, kRemarkLines = 8;
    if (portrait) {
        line(u(47), station + QStringLiteral("   ") + unit + QStringLiteral("   ") + type,
             kNameLines);
        line(u(60), gRemark, kRemarkLines);
        line(u(73), date, 1);
        font(t, 10 * k, false, false);
        line(u(directionY), direction, 2);
        return {u(directionY) + shift + next, lastLeft, u(directionY) + shift + lineHeight(t),
                boxes};
    }
    line(u(47), station, kNameLines);
    line(u(60), unit, kNameLines);
    line(u(73), type, kNameLines);
    line(u(86), gRemark, kRemarkLines);
    line(u(99), date, 1);
    font(t, 10 * k, false, false);
    line(u(directionY + 26), direction, 2);
    return {u(directionY + 26) + shift + next, lastLeft, u(directionY + 26) + shift + lineHeight(t),
            boxes};
}

// The ring of the diagram with its degree labels, as a disk: nothing of the page's
// decorations may stand on it.
struct Ring {
    double cx = 0, cy = 0, r = -1;
    // How far the disk reaches to either side of its centre between two heights; -1 when
    // it lies wholly above or below them.
    double half(double top, double bottom) const {
        if (r < 0 || bottom < cy - r || top > cy + r) return -1;
        const double dy =
            top <= cy && bottom >= cy ? 0 : std::min(std::abs(top - cy), std::abs(bottom - cy));
        return std::sqrt(std::max(0.0, r * r - dy * dy));
    }
    bool clear(const QRect& box) const {
        const double h = half(box.top(), box.bottom());
        return h < 0 || box.right() < cx - h || box.left() > cx + h;
    }
};

Ring ringOf(const forms::Surface& t, const Units& u) {
    // As the drawing lays it out: the ring at the smaller of the two room, the labels
    // outside it no further than a label's width and a figure's.
    const int cx = static_cast<int>(t.ScaleWidth()) / 2, cy = static_cast<int>(t.ScaleHeight()) / 2;
    const int tw = static_cast<int>(std::ceil(t.TextWidth(QStringLiteral("12345"))));
    const int th = static_cast<int>(std::ceil(t.TextHeight(QStringLiteral("1"))));
    const int r = std::min(cx - tw, cy - th);
    if (r <= 0) return {};
    const double labels =
        std::ceil(t.TextWidth(QStringLiteral("350")) + t.TextWidth(QStringLiteral("0")));
    return {static_cast<double>(cx), static_cast<double>(cy),
            r + std::max<double>(labels, th) + u(4)};
}

// The ring's box, its labels included.
QRect ringBox(const Ring& ring) {
    if (ring.r < 0) return {};
    return QRect(QPoint(static_cast<int>(ring.cx - ring.r), static_cast<int>(ring.cy - ring.r)),
                 QPoint(static_cast<int>(ring.cx + ring.r), static_cast<int>(ring.cy + ring.r)));
}

// What a legend must keep clear of: the ring, the header's lines, the other legend,
// the scale text.
struct Taken {
    Ring ring;
    std::vector<QRect> boxes;
    int bottom = 0;  // nothing of a legend below it
    bool clear(const QRect& box) const {
        if (box.bottom() > bottom || !ring.clear(box)) return false;
        return std::none_of(boxes.begin(), boxes.end(),
                            [&](const QRect& b) { return b.intersects(box); });
    }
    // The right end of the room from `left` between two heights, at most `right`: short of
    // what stands to the right there; `left` itself when something stands on it.
    int roomEnd(int left, int right, int top, int bottom, int gap) const {
        const double h = ring.half(top, bottom);
        if (h >= 0 && left <= ring.cx + h)
            right = std::min(right, static_cast<int>(ring.cx - h) - gap);
        for (const QRect& b : boxes)
            if (b.top() <= bottom && b.bottom() >= top && b.right() >= left)
                right = std::min(right, b.left() - gap);
        return std::max(left, right);
    }
};

// One row of the point legend: its sample line at (left, y), the name beside the
// sample or, where that is too narrow, under it.
struct PointRow {
    int point = 0, left = 0, y = 0;
    QStringList lines;
    bool under = false;
    QRect box;
    int height = 0;  // from this row's sample line to the next row's
};

// The row of `point` in the column [left, right) with its sample at `y`, its name
// broken over at most `most` lines; none when it does not fit there.
std::optional<PointRow> pointRow(const forms::Surface& t, const Units& u, const Taken& taken,
                                 int point, int left, int right, int y, int most) {
    const int next = lineHeight(t);
    const QString& name = gPointName[point];
    const auto measure = [&](const QString& s) { return t.TextWidth(s); };
    const auto lay = [&](bool under, int end) {
        PointRow r{point, left, y, {}, under, {}, 0};
        const int room = under ? end - left : end - left - u(70);
        if (room <= 0) return r;
        // Broken between words, never cut: a word wider than the room does not fit it.
        QStringList broken = forms::BreakText(name, room, measure);
        if (broken.isEmpty()) broken << QString();
        if (broken.size() > most ||
            std::any_of(broken.begin(), broken.end(),
                        [&](const QString& l) { return measure(l) > room; }))
            return r;
        r.lines = broken;
        const int lines = static_cast<int>(r.lines.size());
        const int top = under ? y - u(2) : y - u(7);
        const int bottom = under ? y + u(2) + lines * next : y - u(7) + lines * next;
        int widest = under ? 0 : u(67);
        for (const QString& l : r.lines)
            widest =
                std::max(widest, (under ? 0 : u(70)) + static_cast<int>(std::ceil(t.TextWidth(l))));
        r.box = QRect(QPoint(left, top), QPoint(left + std::max(widest, u(67)), bottom));
        r.height = under ? u(15) + lines * next : u(17) + (lines - 1) * next;
        return r;
    };
    std::optional<PointRow> best;
    for (const bool under : {false, true}) {
        // The room ends where something stands beside the row's lines; found again for
        // the lines the name then takes.
        int end = right;
        PointRow r;
        for (int pass = 0; pass < 4; ++pass) {
            r = lay(under, end);
            if (r.lines.isEmpty()) break;
            const int shorter = taken.roomEnd(left, right, r.box.top(), r.box.bottom(), u(10));
            if (shorter >= end) break;
            end = shorter;
        }
        if (r.lines.isEmpty() || !taken.clear(r.box)) continue;
        // Beside its sample while that takes at most three lines.
        if (!best || (best->lines.size() > 3 && r.lines.size() < best->lines.size())) best = r;
    }
    return best;
}

// The rows of `points` from `first` on in the columns of [left, right), each column
// from `top` down, a row that meets something moving down past it. Returns how many
// were placed.
int pointColumns(const forms::Surface& t, const Units& u, const Taken& taken,
                 const std::vector<int>& points, size_t first, int left, int right, int top,
                 int columns, int most, std::vector<PointRow>& out) {
    const int width = (right - left) / columns;
    const int step = std::max(1, lineHeight(t) / 2);
    size_t k = first;
    for (int c = 0; c < columns && k < points.size(); ++c) {
        const int l = left + c * width, r = c + 1 == columns ? right : l + width - u(10);
        for (int y = top; k < points.size() && y - u(7) <= taken.bottom;) {
            if (const std::optional<PointRow> row =
                    pointRow(t, u, taken, points[k], l, r, y, most)) {
                out.push_back(*row);
                y += row->height;
                ++k;
            } else {
                y += step;
            }
        }
    }
    return static_cast<int>(k - first);
}

// The point legend: every point the diagram drew, in order, none left out. The rows go
// down from (x0, y0), round the ring and the other legend; where one column does not
// hold them, two or three; what the page cannot hold at all is returned for a page of
// its own.
std::vector<PointRow> pointLegend(const forms::Surface& t, const Units& u, const Taken& taken,
                                  const std::vector<int>& points, int x0, int y0, int right,
                                  const QRect& further, size_t* placed) {
    // Of the layouts tried, the one that places most, in the fewest lines, in the fewest
    // columns: a name in a narrow corner of three lines or more gives way to one of one
    // line further down.
    const auto lines = [](const std::vector<PointRow>& rows) {
        size_t n = 0;
        for (const PointRow& r : rows) n += static_cast<size_t>(r.lines.size());
        return n;
    };
    std::vector<PointRow> best;
    for (const int most : {3, 6}) {
        for (int columns = 1; columns <= 3; ++columns) {
            std::vector<PointRow> rows;
            pointColumns(t, u, taken, points, 0, x0, right, y0, columns, most, rows);
            if (rows.size() < points.size() && further.isValid()) {
                Taken more = taken;
                for (const PointRow& r : rows) more.boxes.push_back(r.box);
                pointColumns(t, u, more, points, rows.size(), further.left(), further.right(),
                             further.top(), 1, most, rows);
            }
            if (rows.size() > best.size() ||
                (rows.size() == best.size() && lines(rows) < lines(best)))
                best = std::move(rows);
        }
        if (best.size() == points.size()) break;
    }
    *placed = best.size();
    return best;
}

void drawPointRows(forms::Surface& t, const Units& u, const std::vector<PointRow>& rows,
                   int widthFactor) {
    const int next = lineHeight(t);
    for (const PointRow& r : rows) {
        const int i = r.point;
        t.DrawStyle = views::DrawStyleOf(gPointStyle[i]);
        t.DrawWidth = views::PenWidthOf(gPointWidth[i]) * widthFactor;
        t.ForeColor = gPointColor[i];
        t.MoveTo(r.left, r.y);
        t.LineTo(r.left + u(67), r.y);
        int at = r.under ? r.y + u(2) : r.y - u(7);
        for (const QString& l : r.lines) {
            t.TextOut(r.under ? r.left : r.left + u(70), at, l);
            at += next;
        }
    }
    t.ForeColor = forms::vbBlack;
}

QString circleLabel(int c) {
    return gScaleName[c] + QStringLiteral(" (") + vb::SingleText(gScaleValue[c]) + u')';
}

// The common left edge of the limit circles' rows (the page's width when none is shown):
// the widest label, whichever it is, ends inside the page.
int circleRowsX(const forms::Surface& t, const Units& u) {
    int widest = -1;
    for (int c = 0; c <= 4; ++c)
        if (gScaleView[c] && (widest < 0 || circleLabel(c).size() > circleLabel(widest).size()))
            widest = c;
    if (widest < 0) return static_cast<int>(t.ScaleWidth());
    const QString measured = gScaleName[widest] + QStringLiteral("  (") +
                             vb::SingleText(gScaleValue[widest]) + u')';
    return static_cast<int>(vb::RoundHalfEven(t.ScaleWidth() - t.TextWidth(measured) - u(50)));
}

// The box the limit circles' rows take with their first row at `y`.
QRect circleBlock(const forms::Surface& t, const Units& u, int x, int y) {
    int rows = 0;
    double widest = 0;
    for (int c = 0; c <= 4; ++c)
        if (gScaleView[c]) {
            ++rows;
            widest = std::max(widest, t.TextWidth(circleLabel(c)));
        }
    if (rows == 0) return {};
    return QRect(QPoint(x - u(5), y - u(6)), QPoint(x + u(10) + static_cast<int>(std::ceil(widest)),
                                                    y + (rows - 1) * u(17) + u(11)));
}

// Where the limit circles' first row stands: at `y` as designed, or, where its rows
// would stand on the ring or the header there, the nearest height above or below that
// keeps them clear.
int circleLegendY(const forms::Surface& t, const Units& u, const Taken& taken, int x, int y) {
    const int step = std::max(1, u(3));
    for (int d = 0; d < static_cast<int>(t.ScaleHeight()); d += step)
        for (const int at : {y - d, y + d}) {
            if (at < u(27) || (d == 0 && at != y)) continue;
            const QRect block = circleBlock(t, u, x, at);
            if (block.isNull() || taken.clear(block)) return at;
        }
    return y;
}

int circleLegend(forms::Surface& t, int x, int y, const Units& u, int widthFactor) {
    if (std::none_of(gScaleView.begin(), gScaleView.end(), [](bool v) { return v; })) return y;
    for (int c = 0; c <= 4; ++c) {
        if (!gScaleView[c]) continue;
        t.DrawStyle = views::DrawStyleOf(gScaleStyle[c]);
        t.DrawWidth = views::PenWidthOf(gScaleWidth[c]) * widthFactor;
        t.ForeColor = gScaleColor[c];
        t.FillStyle = forms::vbFSTransparent;
        t.Ellipse(x - u(5), y - u(5), x + u(7), y + u(7));
        t.TextOut(x + u(10), y - u(6), circleLabel(c));
        y += u(17);
    }
    t.ForeColor = forms::vbBlack;
    return y;
}

}  // namespace

namespace {

// Lines laid out in columns as wide as the widest of them: a line too wide even for one
// column is broken into as many as three, set closer than the lines apart.
struct Flow {
    int column = 0;  // from one column to the next
    int columns = 1;
    int step = 0;   // from one line of the list to the next
    int inner = 0;  // from one part of a broken line to the next
    std::vector<QStringList> entries;
    std::vector<int> indents;  // of a broken line's later parts
    int below(const QStringList& e) const { return (static_cast<int>(e.size()) - 1) * inner; }
    // Where each entry stands (column, its top's offset), none split, the last top of a
    // column at most `length` down; false when they do not all fit the columns.
    bool place(int length, std::vector<std::pair<int, int>>* at = nullptr) const {
        int column = 0, y = 0;
        for (const QStringList& e : entries) {
            if (y > 0 && y + below(e) > length) {
                ++column;
                y = 0;
            }
            if (column >= columns || below(e) > length) return false;
            if (at) at->emplace_back(column, y);
            y += below(e) + step;
        }
        return true;
    }
    // The shortest column length that holds them all (their last tops' offset).
    int shortest() const {
        int lo = 0, hi = 0;
        for (const QStringList& e : entries) hi += below(e) + step;
        if (!place(hi)) return -1;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (place(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return hi;
    }
};

Flow flowOf(const forms::Surface& t, const QStringList& lines, int first, int width, int gap,
            int step) {
    Flow f;
    f.step = step;
    f.inner = std::min(step, lineHeight(t));
    double widest = 0;
    for (int i = first; i < lines.size(); ++i) widest = std::max(widest, t.TextWidth(lines[i]));
    f.column = std::max(1, std::min(width, static_cast<int>(std::ceil(widest)) + gap));
    f.columns = std::max(1, width / f.column);
    const int room = f.column - (f.columns > 1 ? gap : 0);
    for (int i = first; i < lines.size(); ++i) {
        int indent = 0;
        if (t.TextWidth(lines[i]) > room) {
            // The later parts stand under the regime's name, not under its number.
            const qsizetype dash = lines[i].indexOf(QStringLiteral(" - "));
            const int head =
                dash > 0 ? static_cast<int>(std::ceil(t.TextWidth(lines[i].left(dash + 3)))) : 0;
            if (head < room / 3) indent = head;
        }
        f.entries.push_back(wrapped(t, lines[i], room - indent, 3));
        f.indents.push_back(indent);
    }
    return f;
}

}  // namespace

int FlowHeight(const forms::Surface& t, const QStringList& lines, int first, int width, int gap,
               int step) {
    if (first >= lines.size() || width <= 0 || step <= 0) return 0;
    return flowOf(t, lines, first, width, gap, step).shortest();
}

int FlowLines(forms::Surface& t, const QStringList& lines, int first, const QRect& area, int step,
              int gap, bool fromTop) {
    const int remaining = static_cast<int>(lines.size()) - first;
    if (remaining <= 0 || step <= 0 || area.width() <= 0 || area.height() < 0) return 0;
    const Flow f = flowOf(t, lines, first, area.width(), gap, step);
    // A list that fits is balanced over the columns and ends at the area's bottom, as
    // the list always did; one that does not fills the columns from the top.
    const int length = f.shortest();
    const bool all = length >= 0 && length <= area.height();
    std::vector<std::pair<int, int>> at;
    if (all) {
        f.place(length, &at);
    } else {
        // As many as fit, in order, the columns filled from the top.
        Flow part = f;
        while (!part.entries.empty() && !part.place(area.height())) {
            part.entries.pop_back();
            part.indents.pop_back();
        }
        part.place(area.height(), &at);
    }
    int used = 0;
    for (size_t e = 0; e < at.size(); ++e)
        used = std::max(used, at[e].second + f.below(f.entries[e]));
    const int top = fromTop || !all ? area.top() : area.bottom() - used;
    for (size_t e = 0; e < at.size(); ++e) {
        const QStringList& entry = f.entries[e];
        const int x = area.left() + at[e].first * f.column;
        for (qsizetype k = 0; k < entry.size(); ++k)
            t.TextOut(x + (k > 0 ? f.indents[e] : 0),
                      top + at[e].second + static_cast<int>(k) * f.inner, entry[k]);
    }
    return static_cast<int>(at.size());
}

void SetListType(forms::Surface& t, const ListType& type) {
    t.FontName = QStringLiteral("Arial");
    t.FontSize = type.size;
    t.FontBold = type.bold;
    t.FontItalic = false;
    t.FontUnderline = t.FontStrikethru = false;
    t.ForeColor = forms::vbBlack;
}

void ContinueOnPages(forms::Surface& t, const QString& heading, const QStringList& lines, int first,
                     const ListType& type, int step, int gap, int margin, double k) {
    const int W = static_cast<int>(t.ScaleWidth()), H = static_cast<int>(t.ScaleHeight());
    while (first < lines.size()) {
        if (!t.NewPage()) return;
        OutProductVersion(t, k, 30, 30);
        SetListType(t, ListType{type.size, true});
        t.TextOut(margin, margin, heading);
        SetListType(t, type);
        const int top = margin + 2 * step;
        const int placed = FlowLines(
            t, lines, first, QRect(QPoint(margin, top), QPoint(W - margin, H - margin - step)),
            step, gap, true);
        if (placed == 0) return;
        first += placed;
    }
}

namespace {

// The shown runs with their regimes, in columns in the room the drawing and the
// legends leave; what does not fit goes on over pages of their own (after the points
// that did not fit the first page, if any), on paper and on the preview's pictures of it.
struct ListRoom {
    QRect drawing;    // the ring with its labels
    int leftBottom;   // below the legends down the left side (all of them on a portrait page)
    int rightBottom;  // below the legends down the right side of a landscape page
    int scaleWidth;   // of the scale text at the bottom right, 0 when there is none
    QRect circles;    // the limit circles' rows
};
void regimeList(forms::Surface& t, const Units& u, double k, const ListRoom& room,
                const std::function<void()>& pointsGoOn) {
    const QStringList lines = gPrnMode ? ShownRegimes() : QStringList();
    const ListType type{8 * k};
    SetListType(t, type);
    const int W = static_cast<int>(t.ScaleWidth()), H = static_cast<int>(vb::RoundHalfEven(t.ScaleHeight()));
    const int step = u(17), gap = u(10), bottom = H - u(27);
    std::vector<QRect> areas;
    if (forms::printerOrientation() == forms::vbPRORPortrait) {
        int right = W - u(27) - (room.scaleWidth > 0 ? room.scaleWidth + gap : 0);
        const int top = std::max(room.drawing.bottom(), room.leftBottom) + u(5);
        if (room.circles.isValid() && room.circles.bottom() >= top)
            right = std::min(right, room.circles.left() - gap);
        areas.push_back(QRect(QPoint(u(27), top), QPoint(right, bottom)));
    } else {
        areas.push_back(
            QRect(QPoint(u(27), room.leftBottom), QPoint(room.drawing.left() - gap, bottom)));
        areas.push_back(QRect(QPoint(room.drawing.right() + gap, room.rightBottom),
                              QPoint(W - u(27), bottom - (room.scaleWidth > 0 ? step : 0))));
    }
    int done = 0;
    for (const QRect& a : areas) done += FlowLines(t, lines, done, a, step, gap);
    pointsGoOn();
    ContinueOnPages(t, QStringLiteral("Векторная диаграмма: список режимов (продолжение)"), lines,
                    done, type, step, gap, u(27), k);
}

}  // namespace

QStringList ShownRegimes() {
    QStringList lines;
    if (!rsMode || !rsVectors || !rsMode->isOpen() || !rsVectors->isOpen()) return lines;
    // Clones: the job's windows keep their current rows.
    auto modes = rsMode->Clone();
    auto vectors = rsVectors->Clone();
    if (modes->RecordCount() == 0) return lines;
    for (modes->MoveFirst(); !modes->Eof(); modes->MoveNext()) {
        const QVariant n = modes->Value("N");
        if (dao::IsNull(n)) continue;
        vectors->FindFirst(QStringLiteral("N=?"), {n});
        if (vectors->NoMatch() || !vectors->Value("View").toBool()) continue;
        lines << n.toString() + QStringLiteral(" - ") + modes->Value("Mode").toString();
    }
    return lines;
}

void OutProductVersion(forms::Surface& Target, double Scale, int X, int Y) {
    Target.FontName = QStringLiteral("Arial");
    Target.ForeColor = 0xD0D0D0;
    Target.FontSize = 8 * Scale;
    Target.FontItalic = true;
    Target.FontBold = false;
    Target.FontUnderline = false;
    Target.FontStrikethru = false;
    Target.TextOut(X, Y, QStringLiteral("Корванта v%1.%2.%3")
                             .arg(korvanta::kVersionMajor)
                             .arg(korvanta::kVersionMinor)
                             .arg(korvanta::kVersionRevision));
}

void PrintDiagramLegend(forms::Surface& Target) {
    const double k = views::ZoomFactor();
    const Units u{k * views::DeviceFactor()};
    const int widthFactor = gPrintDirect ? 5 : 1;
    OutProductVersion(Target, k, 30, 30);
    const bool portrait = forms::printerOrientation() == forms::vbPRORPortrait;
    font(Target, 8 * k, false, false);
    const Ring ring = ringOf(Target, u);
    const QRect drawing = ringBox(ring);
    const int W = static_cast<int>(Target.ScaleWidth());
    const int H = static_cast<int>(vb::RoundHalfEven(Target.ScaleHeight()));
    // A line of the landscape header ends where the ring begins at its height.
    const int lineHeight = static_cast<int>(std::ceil(Target.TextHeight(QStringLiteral("Ag")) * 1.3));
    const auto besideRing = [&](int y) {
        const double h = ring.half(y, y + lineHeight);
        return h < 0 ? W - u(27) : static_cast<int>(ring.cx - h) - u(10);
    };
    const HeaderEnd head =
        header(Target, QStringLiteral("ВЕКТОРНАЯ ДИАГРАММА"), false, k, u, 99, besideRing);
    // A header of more lines than designed pushes the legends down.
    const int x0 = u(27),
              y0 = portrait ? std::max(u(112), head.bottom) : std::max(u(164), head.bottom + u(26));
    font(Target, 8 * k, false, false);

    Target.DrawStyle = forms::vbSolid;
    Target.DrawWidth = 1;
    const QString scale = QStringLiteral("Масштаб: ") + vb::DoubleText(gMasValue) + QStringLiteral(" мм");
    const int scaleWidth = gPrnMas ? static_cast<int>(std::ceil(Target.TextWidth(scale))) : 0;
    const int scaleX = static_cast<int>(vb::RoundHalfEven(W - Target.TextWidth(scale))) - u(27);
    Taken taken;
    taken.ring = ring;
    taken.boxes = head.boxes;
    taken.bottom = H - u(27) - u(5);
    if (gPrnMas) taken.boxes.emplace_back(scaleX, H - u(27), scaleWidth, lineHeight);

    // The limit circles where the page designs them, moved off the ring and the header
    // where they would stand on them.
    QRect circles;
    int circlesBottom = u(27);
    if (gPrnScale) {
        const int x = circleRowsX(Target, u);
        const int y = circleLegendY(Target, u, taken, x, portrait ? y0 : u(27));
        circles = circleBlock(Target, u, x, y);
        circlesBottom = circleLegend(Target, x, y, u, widthFactor);
        if (circles.isValid()) {
            taken.boxes.push_back(circles.adjusted(-u(5), 0, 0, 0));
            circlesBottom = std::max(circlesBottom, circles.bottom() + u(5));
        }
    }
    font(Target, 8 * k, false, false);

    // Every point the drawing drew; on a landscape page what the left side does not hold
    // goes on down the right side, below the circles.
    std::vector<int> points;
    for (int i = 1; i <= 8; ++i)
        if (gPrnVector && gPointDrawn[i]) points.push_back(i);
    const QRect further = portrait ? QRect()
                                   : QRect(QPoint(drawing.right() + u(10), circlesBottom + u(7)),
                                           QPoint(W - u(27), taken.bottom));
    size_t placed = 0;
    const std::vector<PointRow> rows =
        pointLegend(Target, u, taken, points, x0, y0, W - u(27), further, &placed);
    drawPointRows(Target, u, rows, widthFactor);
    int leftBottom = y0, rightBottom = circlesBottom;
    for (const PointRow& r : rows) {
        if (!portrait && r.left > drawing.center().x())
            rightBottom = std::max(rightBottom, r.box.bottom() + u(10));
        else
            leftBottom = std::max(leftBottom, r.box.bottom() + u(10));
    }
    if (rows.empty()) leftBottom = y0;

    if (gPrnMas) {
        Target.ForeColor = forms::vbBlack;
        font(Target, 8 * k, false, false);
        Target.TextOut(scaleX, H - u(27), scale);
    }
    // The points the first page could not hold go on over a page of their own, ahead of
    // the regimes that go on.
    const auto pointsGoOn = [&] {
        if (placed >= points.size() || !Target.NewPage()) return;
        OutProductVersion(Target, k, 30, 30);
        SetListType(Target, ListType{8 * k, true});
        Target.TextOut(u(27), u(27),
                       QStringLiteral("Векторная диаграмма: обозначения точек (продолжение)"));
        font(Target, 8 * k, false, false);
        Taken page;
        page.bottom = H - u(27);
        std::vector<PointRow> more;
        pointColumns(Target, u, page, points, placed, u(27), W - u(27), u(27) + 2 * u(17), 1, 6,
                     more);
        drawPointRows(Target, u, more, widthFactor);
    };
    // Last: on a printer the list may go on over following pages.
    regimeList(Target, u, k, ListRoom{drawing, leftBottom, rightBottom, scaleWidth, circles},
               pointsGoOn);
}

void PrintShaftLineHeading(forms::Surface& Target) {
    const double k = views::ZoomFactor();
    const Units u{k * views::DeviceFactor()};
    OutProductVersion(Target, k, 30, 30);
    Target.FontName = QStringLiteral("Arial");
    header(Target, QStringLiteral("ЛИНИЯ ВАЛА"), true, k, u, 86);
}

}  // namespace print
