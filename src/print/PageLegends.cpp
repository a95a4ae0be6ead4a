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

// The text cut at the end with "…" to be no wider than `width` on the target.
QString elided(const forms::Surface& t, const QString& text, double width) {
    if (t.TextWidth(text) <= width) return text;
    QString cut = text;
    while (!cut.isEmpty() && t.TextWidth(cut + QChar(0x2026)) > width) cut.chop(1);
    return cut.isEmpty() ? QString() : cut.trimmed() + QChar(0x2026);
}

// Title and job header: centred across the top of a portrait sheet, down the left
// side of a landscape one. `directionY` differs between the diagram and the shaft line.
void header(forms::Surface& t, const QString& title, bool titleItalic, double k, const Units& u,
            int directionY, const std::function<int(int)>& right = {}) {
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
    if (portrait) {
        const QString line = station + QStringLiteral("   ") + unit + QStringLiteral("   ") + type;
        t.TextOut(centred(t, line), u(47), line);
        t.TextOut(centred(t, gRemark), u(60), gRemark);
        t.TextOut(centred(t, date), u(73), date);
        font(t, 10 * k, false, false);
        t.TextOut(centred(t, direction), u(directionY), direction);
    } else {
        // Down the left side a long line stops short of the drawing beside it.
        const auto line = [&](int y, const QString& text) {
            const int room = right ? right(y) - u(27) : 0;
            t.TextOut(u(27), y, room > u(10) ? elided(t, text, room) : text);
        };
        line(u(47), station);
        line(u(60), unit);
        line(u(73), type);
        line(u(86), gRemark);
        line(u(99), date);
        font(t, 10 * k, false, false);
        line(u(directionY + 26), direction);
    }
}

// Each legend returns the top of the row after its last.
int pointLegend(forms::Surface& t, int x0, int y, const Units& u, int widthFactor,
                const std::function<int(int)>& right) {
    for (int i = 1; i <= 8; ++i) {
        if (!gPointDrawn[i]) continue;
        t.DrawStyle = views::DrawStyleOf(gPointStyle[i]);
        t.DrawWidth = views::PenWidthOf(gPointWidth[i]) * widthFactor;
        t.ForeColor = gPointColor[i];
        t.MoveTo(x0, y);
        t.LineTo(x0 + u(67), y);
        // A sheet with no room beside the ring at all keeps the names whole.
        const int room = right(y - u(7)) - x0 - u(70);
        t.TextOut(x0 + u(70), y - u(7), room > u(10) ? elided(t, gPointName[i], room) : gPointName[i]);
        y += u(17);
    }
    return y;
}

QString circleLabel(int c) {
    return gScaleName[c] + QStringLiteral(" (") + vb::SingleText(gScaleValue[c]) + u')';
}

int circleLegend(forms::Surface& t, int y, const Units& u, int widthFactor) {
    int widest = -1;
    for (int c = 0; c <= 4; ++c)
        if (gScaleView[c] && (widest < 0 || circleLabel(c).size() > circleLabel(widest).size()))
            widest = c;
    if (widest < 0) return y;
    const QString measured = gScaleName[widest] + QStringLiteral("  (") +
                             vb::SingleText(gScaleValue[widest]) + u')';
    const int x = static_cast<int>(vb::RoundHalfEven(t.ScaleWidth() - t.TextWidth(measured) - u(50)));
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

int FlowLines(forms::Surface& t, const QStringList& lines, int first, const QRect& area, int step,
              int gap, bool fromTop) {
    const int remaining = static_cast<int>(lines.size()) - first;
    if (remaining <= 0 || step <= 0 || area.width() <= 0 || area.height() < 0) return 0;
    const int rowsHeld = area.height() / step + 1;
    double widest = 0;
    for (int i = first; i < lines.size(); ++i) widest = std::max(widest, t.TextWidth(lines[i]));
    const int column = std::min(area.width(), static_cast<int>(std::ceil(widest)) + gap);
    const int columns = std::max(1, area.width() / std::max(1, column));
    // A list that fits one column ends at the area's bottom, as the list always did.
    const int rows = fromTop ? std::min(rowsHeld, remaining)
                             : std::min(rowsHeld, (remaining + columns - 1) / columns);
    const int placed = std::min(remaining, rows * columns);
    const int top = fromTop ? area.top() : area.bottom() - (rows - 1) * step;
    for (int k = 0; k < placed; ++k) {
        const int x = area.left() + (k / rows) * column, y = top + (k % rows) * step;
        t.TextOut(x, y, elided(t, lines[first + k], column - (columns > 1 ? gap : 0)));
    }
    return placed;
}

namespace {

// The shown runs with their regimes, in columns in the room the drawing and the
// legends leave; what does not fit goes on following pages of a printer.
void regimeList(forms::Surface& t, const Units& u, const QRect& drawing, int legendBottom,
                int circlesBottom, int scaleWidth) {
    const QStringList lines = ShownRegimes();
    if (lines.isEmpty()) return;
    t.ForeColor = forms::vbBlack;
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
    auto* printer = dynamic_cast<forms::PrinterSurface*>(&t);
    while (done < lines.size() && printer) {
        printer->NewPage();
        t.ForeColor = forms::vbBlack;
        const int placed = FlowLines(t, lines, done, QRect(QPoint(u(27), u(27)), QPoint(W - u(27), bottom)), step, gap, true);
        if (placed == 0) break;
        done += placed;
    }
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
    header(Target, QStringLiteral("ВЕКТОРНАЯ ДИАГРАММА"), false, k, u, 99, besideRing);
    const int x0 = u(27), y0 = portrait ? u(112) : u(164);
    font(Target, 8 * k, false, false);
    // Beside the ring of a landscape page a long point name stops short of the drawing.
    const auto wholeWidth = [&](int) { return static_cast<int>(Target.ScaleWidth()); };
    const int legendBottom =
        gPrnVector ? pointLegend(Target, x0, y0, u, widthFactor,
                                 portrait ? std::function<int(int)>(wholeWidth) : besideRing)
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
    if (gPrnMode) regimeList(Target, u, drawing, legendBottom, circlesBottom, scaleWidth);
}

void PrintShaftLineHeading(forms::Surface& Target) {
    const double k = views::ZoomFactor();
    const Units u{k * views::DeviceFactor()};
    OutProductVersion(Target, k, 30, 30);
    Target.FontName = QStringLiteral("Arial");
    header(Target, QStringLiteral("ЛИНИЯ ВАЛА"), true, k, u, 86);
}

}  // namespace print
