#include "print/DirectPrint.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "forms/Printer.h"
#include "forms/Surface.h"
#include "print/PageLegends.h"
#include "state/State.h"
#include "views/Diagram.h"
#include "views/Graphik.h"
#include "views/ShaftLine.h"
#include "views/frmViewLine.h"

namespace print {

namespace {

// The chart's picture is made at most this many times the screen's pixels: sharp on
// paper without a picture of a hundred megabytes.
constexpr double kChartDetail = 3.0;

long whole(double v) { return static_cast<long>(vb::RoundHalfEven(v)); }

// gPrintDirect is True for exactly as long as one of these lives.
struct PrintingDirect {
    PrintingDirect() { gPrintDirect = true; }
    ~PrintingDirect() { gPrintDirect = false; }
    PrintingDirect(const PrintingDirect&) = delete;
    PrintingDirect& operator=(const PrintingDirect&) = delete;
};

void tellFailure() {
    forms::MsgBox(QStringLiteral("Печать не выполнена: принтер недоступен."), forms::vbExclamation,
                  QStringLiteral("Печать"));
}

// One printer document drawn by `draw`; false when the printer refused it or the
// drawing failed part way (the document is ended either way).
bool printDocument(bool direct, const std::function<void(forms::PrinterSurface&)>& draw) {
    if (forms::hasPrinter() && !forms::BeginPrintJob()) return false;
    bool failed = false;
    try {
        std::optional<PrintingDirect> flag;
        if (direct) flag.emplace();
        forms::PrinterSurface printer;
        draw(printer);
        printer.EndDoc();
        failed = printer.Failed();
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) tellFailure();
    return !failed;
}

QImage chartPicture(QSize size, double ratio) {
    QImage picture(QSize(whole(size.width() * ratio), whole(size.height() * ratio)), QImage::Format_RGB32);
    picture.setDotsPerMeterX(3780);  // 96 pixels per inch, as on the screen
    picture.setDotsPerMeterY(3780);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    views::RenderChart(p, QRectF(QPointF(0, 0), QSizeF(size)), true);
    return picture;
}

}  // namespace

void PrintDiagram() {
    // In automatic mode the paper takes the scale its page has on the preview's sheet:
    // fitted there and again on the printer, the fonts' measures would part them by a
    // thousandth or two.
    const int mode = gMasMode;
    if (mode == 0) {
        const forms::PrinterSurface page;
        gMasValue = SheetScale(page.PageWidthTwips(), page.PageHeightTwips());
        gMasMode = 1;
    }
    printDocument(true, [](forms::PrinterSurface& printer) {
        views::DrawDiagram(printer);
        PrintDiagramLegend(printer);
    });
    gMasMode = mode;
}

double SheetScale(double pageWidthTwips, double pageHeightTwips) {
    forms::PictureSurface sheet(QSize(static_cast<int>(whole(pageWidthTwips / 15)),
                                      static_cast<int>(whole(pageHeightTwips / 15))));
    const bool open = gViewPrintLoaded, direct = gPrintDirect;
    const int mode = gMasMode;
    gViewPrintLoaded = gPrintDirect = false;
    gMasMode = 0;
    views::DrawDiagram(sheet);
    gViewPrintLoaded = open;
    gPrintDirect = direct;
    gMasMode = mode;
    return gMasValue;
}

void PrintShaftLine() {
    const int theta = ShaftLineTheta();
    printDocument(true, [theta](forms::PrinterSurface& printer) {
        views::DrawShaftLine(printer, theta);
        PrintShaftLineHeading(printer);
    });
}

void PrintGraphik() {
    printDocument(false, [](forms::PrinterSurface& printer) {
        DrawGraphikPage(printer, printer.PageWidthTwips(), printer.PageHeightTwips(), 1, 6);
    });
}

void PrintPicture() {}

int ShaftLineTheta() {
    const frmViewLine* line = forms::existing<frmViewLine>();
    return line ? line->HScroll->value() : 0;
}

void DrawGraphikPage(forms::Surface& Target, double pageWidthTwips, double pageHeightTwips, double k,
                     int m) {
    const double f = k * m;              // target pixels per screen pixel
    const double perTwip = f / 15.0;     // target pixels per twip
    const long W = whole(pageWidthTwips * 0.9);
    long H = whole(pageHeightTwips * 0.9);
    Target.ScaleMode = forms::vbPixels;

    // The regimes shown take at most a third of the page below the chart, in columns;
    // on a printer the rest follows on pages of their own.
    const QStringList regimes = ShownRegimes();
    int listed = 0;
    int step = 0, gap = 0;
    const int widthPx = static_cast<int>(whole(W * perTwip));
    if (!regimes.isEmpty()) {
        Target.FontName = QStringLiteral("Arial");
        Target.FontSize = 10 * k;
        Target.FontBold = Target.FontItalic = Target.FontUnderline = Target.FontStrikethru = false;
        Target.ForeColor = forms::vbBlack;
        step = static_cast<int>(std::ceil(Target.TextHeight(QStringLiteral("Ag"))));
        gap = static_cast<int>(whole(10 * f));
        double widest = 0;
        for (const QString& text : regimes) widest = std::max(widest, Target.TextWidth(text));
        const int columns = std::max(1, widthPx / std::max(1, static_cast<int>(std::ceil(widest)) + gap));
        const int rowsHeld = std::max(1, static_cast<int>(H * perTwip / 3 / step));
        const int rows = std::min(rowsHeld, static_cast<int>((regimes.size() + columns - 1) / columns));
        // The chart is painted W / 300 twips down from the top: the list starts below it.
        H = whole(H - static_cast<double>(rows) * step / perTwip - W / 300.0 - 15.0);
        const int top = static_cast<int>(whole((H + W / 300.0 + 15.0) * perTwip));
        listed = FlowLines(Target, regimes, 0, QRect(0, top, widthPx, (rows - 1) * step + 1), step, gap, true);
    }

    // The chart as the screen would show it at 90 % of the page, painted at its own size.
    const long w = whole(W / 15.0), h = whole(H / 15.0);
    if (w > 0 && h > 0) {
        const double at = static_cast<double>(w) / 20 * perTwip;
        QImage chart = chartPicture(QSize(static_cast<int>(w), static_cast<int>(h)), std::clamp(f, 1.0, kChartDetail));
        // A sheet smaller than the screen's gets the chart smoothed down, its texts readable.
        if (f < 1)
            chart = chart.scaled(QSize(static_cast<int>(whole(w * f)), static_cast<int>(whole(h * f))),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Target.PaintPicture(chart, at, at, static_cast<double>(w) * f, static_cast<double>(h) * f);
    }
    OutProductVersion(Target, k, 30, 30);
    auto* printer = dynamic_cast<forms::PrinterSurface*>(&Target);
    const int pageHeightPx = static_cast<int>(whole(pageHeightTwips * perTwip));
    while (printer && listed < regimes.size()) {
        printer->NewPage();
        Target.ForeColor = forms::vbBlack;
        const int placed = FlowLines(Target, regimes, listed,
                                     QRect(0, step, widthPx, pageHeightPx - 3 * step), step, gap, true);
        if (placed == 0) break;
        listed += placed;
    }
}

}  // namespace print
