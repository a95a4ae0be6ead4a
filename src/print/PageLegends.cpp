#include "print/PageLegends.h"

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

// Title and job header: centred across the top of a portrait sheet, down the left
// side of a landscape one. `directionY` differs between the diagram and the shaft line.
void header(forms::Surface& t, const QString& title, bool titleItalic, double k, const Units& u,
            int directionY) {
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
        t.TextOut(u(27), u(47), station);
        t.TextOut(u(27), u(60), unit);
        t.TextOut(u(27), u(73), type);
        t.TextOut(u(27), u(86), gRemark);
        t.TextOut(u(27), u(99), date);
        font(t, 10 * k, false, false);
        t.TextOut(u(27), u(directionY + 26), direction);
    }
}

void pointLegend(forms::Surface& t, int x0, int y, const Units& u, int widthFactor) {
    for (int i = 1; i <= 8; ++i) {
        if (!gPointDrawn[i]) continue;
        t.DrawStyle = views::DrawStyleOf(gPointStyle[i]);
        t.DrawWidth = views::PenWidthOf(gPointWidth[i]) * widthFactor;
        t.ForeColor = gPointColor[i];
        t.MoveTo(x0, y);
        t.LineTo(x0 + u(67), y);
        t.TextOut(x0 + u(70), y - u(7), gPointName[i]);
        y += u(17);
    }
}

QString circleLabel(int c) {
    return gScaleName[c] + QStringLiteral(" (") + vb::SingleText(gScaleValue[c]) + u')';
}

void circleLegend(forms::Surface& t, int y, const Units& u, int widthFactor) {
    int widest = -1;
    for (int c = 0; c <= 4; ++c)
        if (gScaleView[c] && (widest < 0 || circleLabel(c).size() > circleLabel(widest).size()))
            widest = c;
    if (widest < 0) return;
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
}

// The shown runs with their regimes, growing upward from the bottom-left corner.
void regimeList(forms::Surface& t, const Units& u) {
    const QStringList lines = ShownRegimes();
    t.ForeColor = forms::vbBlack;
    int y = static_cast<int>(vb::RoundHalfEven(t.ScaleHeight())) - u(27);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        t.TextOut(u(27), y, *line);
        y -= u(17);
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
    header(Target, QStringLiteral("ВЕКТОРНАЯ ДИАГРАММА"), false, k, u, 99);
    const bool portrait = forms::printerOrientation() == forms::vbPRORPortrait;
    const int x0 = u(27), y0 = portrait ? u(112) : u(164);
    font(Target, 8 * k, false, false);
    if (gPrnVector) pointLegend(Target, x0, y0, u, widthFactor);
    if (gPrnScale) circleLegend(Target, portrait ? y0 : u(27), u, widthFactor);
    Target.DrawStyle = forms::vbSolid;
    Target.DrawWidth = 1;
    if (gPrnMode) regimeList(Target, u);
    if (gPrnMas) {
        Target.ForeColor = forms::vbBlack;
        const QString scale = QStringLiteral("Масштаб: ") + vb::DoubleText(gMasValue) + QStringLiteral(" мм");
        const int H = static_cast<int>(vb::RoundHalfEven(Target.ScaleHeight()));
        Target.TextOut(static_cast<int>(vb::RoundHalfEven(Target.ScaleWidth() - Target.TextWidth(scale))) - u(27),
                       H - u(27), scale);
    }
}

void PrintShaftLineHeading(forms::Surface& Target) {
    const double k = views::ZoomFactor();
    const Units u{k * views::DeviceFactor()};
    OutProductVersion(Target, k, 30, 30);
    Target.FontName = QStringLiteral("Arial");
    header(Target, QStringLiteral("ЛИНИЯ ВАЛА"), true, k, u, 86);
}

}  // namespace print
