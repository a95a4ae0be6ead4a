#include "print/ReportEngine.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "print/TextFit.h"

namespace print {

namespace {

// The texts of the report header and the page footer hang from the top of their boxes,
// so a title and the time beside it stand on one line; in the table's cells a text is
// centred between the cell's lines and kept clear of them.
struct BandStyle {
    bool cells = false;
};

double padding(const BandStyle& style) { return style.cells ? kCellPadding : 0.0; }

void drawLines(const ReportControl& c, const ReportFont& font, const QStringList& lines,
               double x0, double y0, const BandStyle& style, ReportCanvas& canvas) {
    const double lh = LineHeight(font);
    const double pad = padding(style);
    double y = y0 + c.top;
    if (style.cells) y += std::max(0.0, (c.height - lh * lines.size()) / 2.0);
    for (const QString& line : lines) {
        const double w = canvas.textWidth(line);
        double x = x0 + c.left + pad;
        if (c.align == Align::Right)
            x = x0 + c.left + c.width - pad - w;
        else if (c.align == Align::Center)
            x = x0 + c.left + (c.width - w) / 2.0;
        canvas.text(x, y, line, c.fore);
        y += lh;
    }
}

// A box's room for text once it is kept clear of its cell's lines.
double innerWidth(const ReportControl& c, const BandStyle& style) {
    return c.width - 2.0 * padding(style);
}
double innerHeight(const ReportControl& c, const BandStyle& style) {
    return c.height - 2.0 * padding(style);
}

void drawCaption(const ReportControl& c, const QString& text, double x0, double y0,
                 const BandStyle& style, ReportCanvas& canvas) {
    if (text.isEmpty()) return;
    const double w = innerWidth(c, style);
    // The page codes are numbers: never broken over lines.
    const bool wrap = !c.caption.contains(u'%');
    const double h = innerHeight(c, style);
    const ReportFont font = FitFont(c.font, {text}, w, h, wrap, canvas);
    drawLines(c, font, FitLines(text, font, w, h, wrap, canvas), x0, y0, style, canvas);
}

// Texts wrap in a cell that holds several lines at the smallest size; numbers never do.
bool wraps(const ReportControl& c, dao::FieldType type) {
    ReportFont smallest = c.font;
    smallest.points = kMinPoints;
    return type == dao::FieldType::Text &&
           c.height - 2.0 * kCellPadding >= 2.0 * LineHeight(smallest);
}

struct BandContext {
    const ReportData* data = nullptr;
    int row = -1;
    const ColumnFonts* columns = nullptr;  // per control of the detail band
    int page = 1, pages = 1;
    QDateTime now;
    const QStringList* packed = nullptr;  // header labels drawn by drawPacked instead
};

void drawBand(const ReportBand& band, int x0, int y0, const BandContext& ctx,
              const BandStyle& style, ReportCanvas& canvas) {
    // The cells' outlines first, all with one pen, then what stands in them.
    std::vector<QRect> cells;
    for (const ReportControl& c : band.controls)
        if (c.visible && c.kind == ControlKind::Shape)
            cells.emplace_back(x0 + c.left, y0 + c.top, c.width, c.height);
    canvas.frameRects(cells);
    for (size_t k = 0; k < band.controls.size(); ++k) {
        const ReportControl& c = band.controls[k];
        if (!c.visible) continue;
        const QRect box(x0 + c.left, y0 + c.top, c.width, c.height);
        switch (c.kind) {
            case ControlKind::Shape:
                break;
            case ControlKind::Label:
                if (ctx.packed && ctx.packed->contains(c.name)) break;
                if (c.back.isValid()) canvas.fillRect(box, c.back);
                drawCaption(c, ExpandCaption(c.caption, ctx.page, ctx.pages, ctx.now), x0, y0,
                            style, canvas);
                break;
            case ControlKind::TextBox: {
                if (ctx.row < 0 || !ctx.columns) break;
                const ColumnFonts::Column& col = ctx.columns->columns[k];
                if (col.field < 0) break;
                const QString& text = col.texts[static_cast<size_t>(ctx.row)];
                if (text.isEmpty()) break;
                canvas.setFont(col.font);
                drawLines(c, col.font,
                          FitLines(text, col.font, innerWidth(c, style), innerHeight(c, style),
                                   col.wrap, canvas),
                          x0, y0, style, canvas);
                break;
            }
        }
    }
}

// The right end of the table: the outermost cell of the page header and detail bands.
int tableRight(const ReportDesign& d) {
    int right = 0;
    for (const ReportBand* band : {&d.pageHeader, &d.detail})
        for (const ReportControl& c : band->controls)
            if (c.visible && c.kind == ControlKind::Shape) right = std::max(right, c.right());
    return right;
}

// Labels set side by side from the table's right edge leftwards, each as wide as its
// text: the printing time and the long date, whose length changes with the month.
void drawPacked(const ReportDesign& d, int x0, int y0, const BandContext& ctx,
                ReportCanvas& canvas) {
    // Against the table's right end, or the layout width where the table is narrower
    // (no point shown): never over the title at the left.
    const int edge = std::max(tableRight(d), d.control(d.packRight.back()).right());
    double right = x0 + edge;
    for (auto name = d.packRight.crbegin(); name != d.packRight.crend(); ++name) {
        if (!d.hasControl(*name)) continue;
        const ReportControl& c = d.control(*name);
        if (!c.visible) continue;
        const QString text = ExpandCaption(c.caption, ctx.page, ctx.pages, ctx.now);
        canvas.setFont(c.font);
        const double w = canvas.textWidth(text);
        canvas.text(right - w, y0 + c.top, text, c.fore);
        right -= w + kPackGap;
    }
}

// The few widest of a column's texts: they alone decide its size on a single line.
QStringList widest(const QStringList& texts, const ReportFont& font, ReportCanvas& canvas) {
    canvas.setFont(font);
    std::vector<std::pair<double, qsizetype>> widths;
    widths.reserve(static_cast<size_t>(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) widths.emplace_back(canvas.textWidth(texts[i]), i);
    const size_t keep = std::min<size_t>(3, widths.size());
    std::partial_sort(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(keep), widths.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList out;
    for (size_t i = 0; i < keep; ++i) out << texts[widths[i].second];
    return out;
}

}  // namespace

ColumnFonts FitColumns(const ReportDesign& design, const ReportData& data, ReportCanvas& canvas) {
    ColumnFonts out;
    const BandStyle style{true};
    out.columns.resize(design.detail.controls.size());
    for (size_t k = 0; k < design.detail.controls.size(); ++k) {
        const ReportControl& c = design.detail.controls[k];
        ColumnFonts::Column& col = out.columns[k];
        col.font = c.font;
        if (c.kind != ControlKind::TextBox) continue;
        col.field = data.fieldIndex(c.dataField);
        if (col.field < 0) continue;
        const auto f = static_cast<size_t>(col.field);
        col.wrap = wraps(c, data.types[f]);
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(data.rows.size()));
        for (const auto& row : data.rows) texts << FormatValue(row[f], data.types[f], c.format);
        if (c.visible) {
            // Only the widest values decide a single-line column; measuring each once.
            col.font = FitFont(c.font, col.wrap ? texts : widest(texts, c.font, canvas),
                               innerWidth(c, style), innerHeight(c, style), col.wrap, canvas);
        }
        col.texts = std::vector<QString>(texts.begin(), texts.end());
    }
    return out;
}

int ReportData::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

ReportData ReadReportData(dao::Database& db, const QString& sql, const dao::Params& params) {
    ReportData data;
    auto rs = db.OpenRecordset(sql, params);  // closed as it goes out of scope, on every path
    const int n = rs->FieldCount();
    for (int i = 0; i < n; ++i) {
        data.fields << rs->FieldName(i);
        data.types.push_back(rs->Type(i));
    }
    data.rows.reserve(static_cast<size_t>(rs->RecordCount()));
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            std::vector<QVariant> row;
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) row.push_back(rs->Value(i));
            data.rows.push_back(std::move(row));
        }
    }
    rs->Close();
    return data;
}

std::vector<PagePlan> Paginate(const ReportDesign& design, int rows, int bodyHeight) {
    std::vector<PagePlan> pages;
    const int detail = design.detail.height;
    int next = 0;
    do {
        PagePlan p;
        p.reportHeader = pages.empty();
        p.firstRow = next;
        const int room = bodyHeight - design.pageFooter.height - design.pageHeader.height -
                         (p.reportHeader ? design.reportHeader.height : 0);
        const int fit = detail > 0 ? std::max(1, room / detail) : rows - next;
        p.rowCount = std::min(fit, rows - next);
        next += p.rowCount;
        pages.push_back(p);
    } while (next < rows);
    return pages;
}

namespace {

// The width a design takes on paper, its margins included.
int designWidth(const ReportDesign& design) {
    int content = 0;
    for (const ReportBand* band : {&design.reportHeader, &design.pageHeader, &design.detail,
                                   &design.pageFooter, &design.reportFooter})
        for (const ReportControl& c : band->controls)
            if (c.visible) content = std::max(content, c.right());
    return content + 2 * design.margin;
}

}  // namespace

bool TurnsPaper(const ReportDesign& design, const QSize& paper) {
    return designWidth(design) > paper.width() && paper.height() > paper.width();
}

QSize PaperFor(const ReportDesign& design, const QSize& paper) {
    return TurnsPaper(design, paper) ? paper.transposed() : paper;
}

PageSetup PageSetupFor(const ReportDesign& design, const QSize& paper) {
    PageSetup p;
    p.paper = paper;
    const int wanted = designWidth(design);
    if (wanted > paper.width() && paper.width() > 0) {
        p.scale = double(paper.width()) / wanted;
        p.paper = QSize(wanted, RoundTwips(paper.height() / p.scale));
    }
    p.body = p.paper.height() - 2 * design.margin;
    return p;
}

QSize PaperTwips(const QPagedPaintDevice& device) {
    const QSizeF pt = device.pageLayout().fullRect(QPageLayout::Point).size();
    return QSize(RoundTwips(pt.width() * 20.0), RoundTwips(pt.height() * 20.0));
}

void RenderPage(const ReportDesign& design, const ReportData& data, const PagePlan& plan,
                int page, int pages, const QDateTime& now, ReportCanvas& canvas,
                int paperHeight, const ColumnFonts* columns) {
    std::optional<ColumnFonts> own;
    if (!columns) columns = &own.emplace(FitColumns(design, data, canvas));
    BandContext ctx;
    ctx.data = &data;
    ctx.page = page;
    ctx.pages = pages;
    ctx.now = now;
    ctx.columns = columns;
    const BandStyle loose{false}, cells{true};
    const int x = design.margin;
    int y = design.margin;
    if (plan.reportHeader) {
        ctx.packed = &design.packRight;
        drawBand(design.reportHeader, x, y, ctx, loose, canvas);
        if (!design.packRight.isEmpty()) drawPacked(design, x, y, ctx, canvas);
        ctx.packed = nullptr;
        y += design.reportHeader.height;
    }
    drawBand(design.pageHeader, x, y, ctx, cells, canvas);
    y += design.pageHeader.height;
    for (int r = plan.firstRow; r < plan.firstRow + plan.rowCount; ++r) {
        ctx.row = r;
        drawBand(design.detail, x, y, ctx, cells, canvas);
        y += design.detail.height;
    }
    ctx.row = -1;
    drawBand(design.pageFooter, x, paperHeight - design.margin - design.pageFooter.height, ctx,
             loose, canvas);
}

bool PrintPages(const ReportDesign& design, const ReportData& data, QPagedPaintDevice& device,
                QString* error, const QDateTime& now) {
    const auto fail = [&] {
        if (error) *error = QStringLiteral("Печать не выполнена: принтер недоступен.");
        return false;
    };
    // A PDF printer without a file would take the pages and write them nowhere.
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty())
            return fail();
    // A design wider than the page (a landscape one, the landscape offer declined) goes
    // on pages turned for it, in its own size, not drawn smaller.
    if (TurnsPaper(design, PaperTwips(device)))
        device.setPageOrientation(device.pageLayout().orientation() == QPageLayout::Portrait
                                      ? QPageLayout::Landscape
                                      : QPageLayout::Portrait);
    const PageSetup page = PageSetupFor(design, PaperTwips(device));
    const std::vector<PagePlan> plan = Paginate(design, static_cast<int>(data.rows.size()), page.body);
    QPainter painter;
    if (!painter.begin(&device)) return fail();
    const double dpi = device.logicalDpiX();
    const QPointF origin = -device.pageLayout().paintRectPixels(static_cast<int>(dpi)).topLeft();
    const int pages = static_cast<int>(plan.size());
    std::optional<ColumnFonts> columns;
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return fail();
        }
        PainterCanvas canvas(painter, dpi * page.scale, origin, 10);
        if (!columns) columns = FitColumns(design, data, canvas);
        RenderPage(design, data, plan[static_cast<size_t>(i)], i + 1, pages, now, canvas,
                   page.paper.height(), &*columns);
    }
    if (!painter.end()) return fail();
    return true;
}

}  // namespace print

#include "forms/MsgBox.h"
#include "forms/Printer.h"

namespace print {

bool PrintReport(const ReportDesign& design, const ReportData& data) {
    // A cancelled choice of the PDF file is no failure to tell.
    if (forms::hasPrinter() && !forms::BeginPrintJob()) return false;
    forms::PrintJob job;
    QPagedPaintDevice* device = forms::hasPrinter() ? job.Begin() : nullptr;
    if (device && job.End(PrintPages(design, data, *device))) return true;
    forms::MsgBox(job.Message(), forms::vbExclamation, QStringLiteral("Печать"));
    return false;
}

}  // namespace print
