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
#include "forms/TextLines.h"
#include "print/PageLegends.h"
#include "state/State.h"
#include "views/Diagram.h"
#include "views/DrawFactors.h"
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

// One printer document drawn by `draw`; false when the printer refused it, the drawing
// failed part way or the PDF file could not be written whole (each told to the user).
bool printDocument(const std::function<void(forms::PrinterSurface&)>& draw) {
    if (forms::hasPrinter() && !forms::BeginPrintJob()) return false;
    forms::PrintJob job;
    QPagedPaintDevice* device = job.Begin();
    bool drawn = false;
    if (device) {
        try {
            forms::PrinterSurface printer(device);
            draw(printer);
            printer.EndDoc();
            drawn = !printer.Failed();
        } catch (const std::exception&) {
            drawn = false;
        }
    }
    if (device && job.End(drawn)) return true;
    forms::MsgBox(job.Message(), forms::vbExclamation, QStringLiteral("Печать"));
    return false;
}

// The page's size in twips, whatever unit the target is in.
QSizeF pageTwips(forms::Surface& t) {
    const int mode = t.ScaleMode;
    t.ScaleMode = forms::vbTwips;
    const QSizeF size(t.ScaleWidth(), t.ScaleHeight());
    t.ScaleMode = mode;
    return size;
}

QImage chartPicture(QSize size, double ratio) {
    QImage picture(QSize(whole(size.width() * ratio), whole(size.height() * ratio)), QImage::Format_RGB32);
    picture.setDotsPerMeterX(3780);  // 96 pixels per inch, as on the screen
    picture.setDotsPerMeterY(3780);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    views::RenderChart(p, QRectF(QPointF(0, 0), QSizeF(size)), false);
    return picture;
}

}  // namespace

void DrawDiagramPages(forms::Surface& Target) {
    // In automatic mode the paper takes the scale its page has on a sheet of the screen:
    // fitted on the printer's own pixels, the fonts' measures would part them by a
    // thousandth or two.
    const int mode = gMasMode;
    if (mode == 0) {
        const QSizeF page = pageTwips(Target);
        gMasValue = SheetScale(page.width(), page.height());
        gMasMode = 1;
    }
    struct Restore {
        int mode;
        ~Restore() { gMasMode = mode; }
    } restore{mode};
    PrintingDirect flag;
    views::DrawDiagram(Target);
    PrintDiagramLegend(Target);
}

void DrawShaftLinePages(forms::Surface& Target, int theta) {
    PrintingDirect flag;
    views::DrawShaftLine(Target, theta);
    PrintShaftLineHeading(Target);
}

void PrintDiagram() {
    printDocument([](forms::PrinterSurface& printer) { DrawDiagramPages(printer); });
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
    printDocument([theta](forms::PrinterSurface& printer) { DrawShaftLinePages(printer, theta); });
}

void PrintGraphik() {
    printDocument([](forms::PrinterSurface& printer) { DrawGraphikPages(printer); });
}

void PrintPicture() {}

int ShaftLineTheta() {
    const frmViewLine* line = forms::existing<frmViewLine>();
    return line ? line->HScroll->value() : 0;
}

void DrawGraphikPages(forms::Surface& Target) {
    const QSizeF page = pageTwips(Target);
    Target.ScaleMode = forms::vbPixels;
    const double f = Target.Density();             // target pixels per screen pixel
    const double perTwip = Target.Dpi() / 1440.0;  // target pixels per twip
    const long W = whole(page.width() * 0.9);
    const long H = whole(page.height() * 0.9);
    const int widthPx = static_cast<int>(whole(W * perTwip));
    const int bottomPx = static_cast<int>(whole(H * perTwip));
    // The chart is painted W / 300 twips down from the top, as the chart's own picture was.
    const double at = static_cast<double>(whole(W / 15.0)) / 20 * perTwip;
    const ListType type{10};
    SetListType(Target, type);
    const int step = static_cast<int>(std::ceil(Target.TextHeight(QStringLiteral("Ag"))));
    const int gap = static_cast<int>(whole(10 * f));

    // Under the chart, its points (the chart's own legend would cut long names), then
    // the regimes shown, in columns, ending 90 % of the page down. The chart keeps at
    // least a third of the page; what the list needs beyond that goes on over pages of
    // its own.
    const views::ChartData data = views::CollectChartData(views::GraphikSource());
    const int sample = static_cast<int>(whole(67 * f)), beside = static_cast<int>(whole(70 * f));
    double widest = 0;
    for (const views::ChartSeries& s : data.series)
        widest = std::max(widest, Target.TextWidth(s.name));
    const int column = std::min(widthPx, beside + static_cast<int>(std::ceil(widest)) + 2 * gap);
    const int columns = std::max(1, widthPx / std::max(1, column));
    const int legendRows =
        data.hasRows ? (static_cast<int>(data.series.size()) + columns - 1) / columns : 0;
    const int legendHeight = legendRows * step;

    const QStringList regimes = ShownRegimes();
    int listed = 0, listTop = bottomPx + step;
    if (!regimes.isEmpty()) {
        // The list's length: from its first line's top to its last line's.
        const int needed = FlowHeight(Target, regimes, 0, widthPx, gap, step);
        const double chartAtLeast = page.height() * perTwip / 3;
        const int room =
            std::max(0, static_cast<int>(bottomPx - 2 * step - legendHeight - at - chartAtLeast));
        const int length = needed >= 0 ? std::min(needed, room) : room;
        listTop = bottomPx - step - length;
        listed =
            FlowLines(Target, regimes, 0, QRect(0, listTop, widthPx, length + 1), step, gap, true);
    }
    const int legendTop = listTop - step / 2 - legendHeight;
    for (size_t k = 0; k < data.series.size() && legendRows > 0; ++k) {
        const views::ChartSeries& s = data.series[k];
        const int x = static_cast<int>(k) / legendRows * column;
        const int y = legendTop + static_cast<int>(k) % legendRows * step;
        Target.ForeColor = s.red + s.green * 256 + s.blue * 65536;
        Target.DrawStyle = views::DrawStyleOf(s.style);
        Target.DrawWidth = s.width * 5;
        Target.MoveTo(x, y + step / 2);
        Target.LineTo(x + sample, y + step / 2);
        Target.TextOut(x + beside, y,
                       forms::ElideText(s.name, column - beside - gap, [&](const QString& text) {
                           return Target.TextWidth(text);
                       }));
    }
    Target.DrawStyle = forms::vbSolid;
    Target.DrawWidth = 1;

    // The chart as the screen would show it in the room above, painted at its own size.
    const long w = whole(W / 15.0);
    const long h = whole((legendTop - step / 2 - at) / f);
    if (w > 0 && h > 0) {
        const QImage chart = chartPicture(QSize(static_cast<int>(w), static_cast<int>(h)),
                                          std::clamp(f, 1.0, kChartDetail));
        Target.PaintPicture(chart, at, at, static_cast<double>(w) * f, static_cast<double>(h) * f);
    }
    // The page of the paper, also where it is the preview's picture of it.
    OutProductVersion(Target, 1, 30, 30);
    ContinueOnPages(Target, QStringLiteral("График: список режимов (продолжение)"), regimes, listed,
                    type, step, gap, static_cast<int>(whole(27 * f)), 1);
}

}  // namespace print
