#include "print/PageLegends.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <functional>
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
// side of a landscape one; a line too long for its room goes on in a second (the remark
// in a third) line, and the lines below it move down. `directionY` differs between the
// diagram and the shaft line. Returns the top of the room below the header and where
// its last line begins.
struct HeaderEnd {
    int bottom;      // where the next line of the header would stand
    int lastLeft;    // where its last line begins
    int textBottom;  // the bottom of the last line's letters
};
HeaderEnd header(forms::Surface& t, const QString& title, bool titleItalic, double k,
                 const Units& u, int directionY, const std::function<int(int)>& right = {}) {
    const bool portrait = forms::printerOrientation() == forms::vbPRORPortrait;
    t.ForeColor = forms::vbBlack;
    font(t, 12 * k, true, titleItalic);
    t.TextOut(portrait ? centred(t, title) : u(27), u(27), title);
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
            t.TextOut(lastLeft, y, l);
            y += next;
        }
        shift += (static_cast<int>(lines.size()) - 1) * next;
    };
    if (portrait) {
        line(u(47), station + QStringLiteral("   ") + unit + QStringLiteral("   ") + type, 3);
        line(u(60), gRemark, 3);
        line(u(73), date, 1);
        font(t, 10 * k, false, false);
        line(u(directionY), direction, 2);
        return {u(directionY) + shift + next, lastLeft, u(directionY) + shift + lineHeight(t)};
    }
    line(u(47), station, 2);
    line(u(60), unit, 2);
    line(u(73), type, 2);
    line(u(86), gRemark, 3);
    line(u(99), date, 1);
    font(t, 10 * k, false, false);
    line(u(directionY + 26), direction, 2);
    return {u(directionY + 26) + shift + next, lastLeft,
            u(directionY + 26) + shift + lineHeight(t)};
}

// Each legend returns the top of the row after its last.
//
// The points' rows go down from (x0, y), a long name going on in a second or third line
// rather than run into the drawing (`right` tells where the room ends at a height).
// Where the rows would reach below `above` (the drawing's top on a portrait page) and
// there is room up to `columnsEnd`, they stand in as many columns as keep them above it.
int pointLegend(forms::Surface& t, int x0, int y, const Units& u, int widthFactor,
                const std::function<int(int)>& right, int above = 0, int columnsEnd = 0,
                int clearOf = 0) {
    std::vector<int> points;
    for (int i = 1; i <= 8; ++i)
        if (gPointDrawn[i]) points.push_back(i);
    const int next = lineHeight(t);
    struct Row {
        int point, left, y;
        QStringList lines;
        bool under;  // the name under its sample line, not beside it
    };
    // The rows in `columns` columns, each column `width` wide (0: one column, the room
    // as `right` gives it); false when they reach below `above`.
    const auto layout = [&](int columns, int width, std::vector<Row>& rows) {
        rows.clear();
        const int perColumn = (static_cast<int>(points.size()) + columns - 1) / columns;
        // Columns beside one another start below the header's last line, centred above them.
        const int top = columns > 1 ? std::max(y, clearOf + u(7)) : y;
        int at = top, column = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            if (static_cast<int>(k) == (column + 1) * perColumn) {
                ++column;
                at = top;
            }
            const int left = x0 + column * width;
            const int end = width > 0 ? left + width - u(10) : right(at - u(7));
            const int room = std::max(end - left - u(70), u(40));
            const QString& name = gPointName[points[k]];
            Row r{points[k], left, at, wrapped(t, name, room, 3), false};
            // Too narrow beside its sample even for three lines: the name goes under it,
            // where the whole width is its.
            if (forms::WasCut(r.lines, name)) {
                const int under = std::max(right(at + u(3)) - left, u(40));
                if (under > room) {
                    r.lines = wrapped(t, name, under, 3);
                    r.under = true;
                }
            }
            at += r.under ? u(15) + static_cast<int>(r.lines.size()) * next
                          : u(17) + (static_cast<int>(r.lines.size()) - 1) * next;
            rows.push_back(r);
            if (above > 0 && at - u(17) + u(5) > above) return false;
        }
        return true;
    };
    std::vector<Row> rows;
    bool placed = layout(1, 0, rows);
    for (int columns = 2; !placed && columns <= 3; ++columns) {
        const int width = (columnsEnd - x0) / columns;
        if (width - u(80) < u(60)) break;
        placed = layout(columns, width, rows);
    }
    if (!placed) layout(1, 0, rows);
    int bottom = y;
    for (const Row& r : rows) {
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
        bottom =
            std::max(bottom, r.under ? at + u(13)
                                     : r.y + u(17) + (static_cast<int>(r.lines.size()) - 1) * next);
    }
    return bottom;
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

// Where the limit circles' legend begins, its circles included.
int circleLegendLeft(const forms::Surface& t, const Units& u) { return circleRowsX(t, u) - u(5); }

int circleLegend(forms::Surface& t, int y, const Units& u, int widthFactor) {
    if (std::none_of(gScaleView.begin(), gScaleView.end(), [](bool v) { return v; })) return y;
    const int x = circleRowsX(t, u);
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

// The diagram's ring with its labels, as the drawing lays it out on the target.
QRect drawingArea(forms::Surface& t) {
    const int cx = static_cast<int>(t.ScaleWidth()) / 2, cy = static_cast<int>(t.ScaleHeight()) / 2;
    const int tw = static_cast<int>(std::ceil(t.TextWidth(QStringLiteral("12345"))));
    const int th = static_cast<int>(std::ceil(t.TextHeight(QStringLiteral("1"))));
    const int r = std::max(0, std::min(cx - tw, cy - th));
    return QRect(QPoint(cx - r - tw, cy - r - th), QPoint(cx + r + tw, cy + r + th));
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
// legends leave; what does not fit goes on over pages of their own, on paper and on
// the preview's pictures of it.
void regimeList(forms::Surface& t, const Units& u, double k, const QRect& drawing, int legendBottom,
                int circlesBottom, int scaleWidth) {
    const QStringList lines = ShownRegimes();
    if (lines.isEmpty()) return;
    const ListType type{8 * k};
    SetListType(t, type);
    const int W = static_cast<int>(t.ScaleWidth()), H = static_cast<int>(vb::RoundHalfEven(t.ScaleHeight()));
    const int step = u(17), gap = u(10), bottom = H - u(27);
    std::vector<QRect> areas;
    if (forms::printerOrientation() == forms::vbPRORPortrait) {
        const int right = W - u(27) - (scaleWidth > 0 ? scaleWidth + gap : 0);
        areas.push_back(QRect(QPoint(u(27), std::max(drawing.bottom(), legendBottom) + u(5)),
                              QPoint(right, bottom)));
    } else {
        areas.push_back(QRect(QPoint(u(27), legendBottom), QPoint(drawing.left() - gap, bottom)));
        areas.push_back(QRect(QPoint(drawing.right() + gap, circlesBottom),
                              QPoint(W - u(27), bottom - (scaleWidth > 0 ? step : 0))));
    }
    int done = 0;
    for (const QRect& a : areas) done += FlowLines(t, lines, done, a, step, gap);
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
    const QRect drawing = drawingArea(Target);
    // A line of text beside the ring ends where the ring and its labels begin at its height.
    const int lineHeight = static_cast<int>(std::ceil(Target.TextHeight(QStringLiteral("Ag")) * 1.3));
    const auto besideRing = [&](int y) {
        const double R = drawing.width() / 2.0, cy = drawing.center().y();
        const double dy = std::min(std::abs(y - cy), std::abs(y + lineHeight - cy));
        const double half = (y <= cy && y + lineHeight >= cy) ? R : std::sqrt(std::max(0.0, R * R - dy * dy));
        return static_cast<int>(drawing.center().x() - half) - u(10);
    };
    const HeaderEnd head =
        header(Target, QStringLiteral("ВЕКТОРНАЯ ДИАГРАММА"), false, k, u, 99, besideRing);
    // A header of more lines than designed pushes the legends down.
    const int x0 = u(27),
              y0 = portrait ? std::max(u(112), head.bottom) : std::max(u(164), head.bottom + u(26));
    font(Target, 8 * k, false, false);
    // A long point name stops short of the drawing and, on a portrait page, of the
    // limit circles' legend beside it.
    const int circlesLeft =
        gPrnScale ? circleLegendLeft(Target, u) : static_cast<int>(Target.ScaleWidth());
    // The first names stand beside the header's last line, centred above them.
    const auto roomRight = [&](int y) {
        if (!portrait) return besideRing(y);
        const int beside =
            y < head.textBottom ? head.lastLeft - u(10) : static_cast<int>(Target.ScaleWidth());
        return std::min({besideRing(y), circlesLeft - u(10), beside});
    };
    const int legendBottom =
        gPrnVector ? pointLegend(Target, x0, y0, u, widthFactor, roomRight,
                                 portrait ? drawing.top() : 0, circlesLeft - u(10), head.textBottom)
                   : y0;
    const int circlesBottom = gPrnScale ? circleLegend(Target, portrait ? y0 : u(27), u, widthFactor) : u(27);
    Target.DrawStyle = forms::vbSolid;
    Target.DrawWidth = 1;
    const QString scale = QStringLiteral("Масштаб: ") + vb::DoubleText(gMasValue) + QStringLiteral(" мм");
    const int scaleWidth = gPrnMas ? static_cast<int>(std::ceil(Target.TextWidth(scale))) : 0;
    if (gPrnMas) {
        Target.ForeColor = forms::vbBlack;
        const int H = static_cast<int>(vb::RoundHalfEven(Target.ScaleHeight()));
        Target.TextOut(static_cast<int>(vb::RoundHalfEven(Target.ScaleWidth() - Target.TextWidth(scale))) - u(27),
                       H - u(27), scale);
    }
    // Last: on a printer the list may go on over following pages.
    if (gPrnMode) regimeList(Target, u, k, drawing, legendBottom, circlesBottom, scaleWidth);
}

void PrintShaftLineHeading(forms::Surface& Target) {
    const double k = views::ZoomFactor();
    const Units u{k * views::DeviceFactor()};
    OutProductVersion(Target, k, 30, 30);
    Target.FontName = QStringLiteral("Arial");
    header(Target, QStringLiteral("ЛИНИЯ ВАЛА"), true, k, u, 86);
}

}  // namespace print
