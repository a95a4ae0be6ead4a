#include "print/ReportEngine.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "dao/Database.h"
#include "dao/Recordset.h"

namespace print {

namespace {

// Text cut at the end until it fits the width; a cell's neighbours are not written over.
QString fitted(const QString& text, double width, const ReportCanvas& canvas) {
    if (canvas.textWidth(text) <= width) return text;
    QString t = text;
    while (!t.isEmpty() && canvas.textWidth(t) > width) t.chop(1);
    return t;
}

double lineHeight(const ReportFont& f) { return f.points * 20.0 * 1.12; }

// Pieces a caption may break after: a blank, a comma or a slash ("Qосп,т/час").
QStringList pieces(const QString& text) {
    QStringList out;
    QString piece;
    for (const QChar c : text) {
        piece += c;
        if (c == u' ' || c == u',' || c == u'/') {
            out << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) out << piece;
    return out;
}

// The caption broken into lines no wider than `width`; a piece too wide for a line of
// its own is broken between letters.
QStringList breakLines(const QString& text, double width, const ReportCanvas& canvas) {
    QStringList lines;
    QString line;
    for (const QString& piece : pieces(text)) {
        if (canvas.textWidth((line + piece).trimmed()) <= width) {
            line += piece;
            continue;
        }
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
        line.clear();
        for (const QChar c : piece) {
            if (!line.isEmpty() && canvas.textWidth((line + c).trimmed()) > width) {
                lines << line.trimmed();
                line.clear();
            }
            line += c;
        }
    }
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

// A label's caption in as many lines as its height holds, in a smaller size when it
// needs more (down to 5 pt); what still does not fit is cut.
QStringList wrapped(const QString& text, const ReportControl& c, ReportFont& font,
                    ReportCanvas& canvas) {
    for (;;) {
        canvas.setFont(font);
        if (canvas.textWidth(text) <= c.width) return {text};
        const int maxLines = std::max(1, static_cast<int>(c.height / lineHeight(font)));
        const QStringList lines = breakLines(text, c.width, canvas);
        if (lines.size() <= maxLines) return lines;
        if (font.points <= 5.0) {
            if (maxLines == 1) return {fitted(text, c.width, canvas)};
            return lines.mid(0, maxLines);
        }
        font.points = std::max(5.0, font.points - 0.25);
    }
}

// A value wider than its box is drawn in a smaller size rather than cut or spilled over
// its neighbour: a cut or overlapped number would read as another number.
ReportFont fittedFont(const ReportFont& font, const QString& text, double width,
                      ReportCanvas& canvas) {
    const double w = canvas.textWidth(text);
    if (w <= width || width <= 0) return font;
    ReportFont smaller = font;
    smaller.points = std::max(5.0, std::floor(font.points * width / w * 4.0) / 4.0);
    return smaller;
}

void drawLines(const ReportControl& c, const ReportFont& font, const QStringList& lines,
               const std::vector<double>& widths, double x0, double y0, ReportCanvas& canvas) {
    const double lh = lineHeight(font);
    // Centred in the box's height: a cell and its text share one geometry.
    double y = y0 + c.top + std::max(0.0, (c.height - lh * lines.size()) / 2.0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        double x = x0 + c.left;
        if (c.align == Align::Right)
            x += c.width - widths[static_cast<size_t>(i)];
        else if (c.align == Align::Center)
            x += (c.width - widths[static_cast<size_t>(i)]) / 2.0;
        canvas.text(x, y, lines[i], c.fore);
        y += lh;
    }
}

void drawValue(const ReportControl& c, const QString& text, double x0, double y0,
               ReportCanvas& canvas) {
    if (text.isEmpty()) return;
    canvas.setFont(c.font);
    double w = canvas.textWidth(text);
    ReportFont font = c.font;
    if (w > c.width && c.width > 0) {
        font = fittedFont(font, text, c.width, canvas);
        canvas.setFont(font);
        w = canvas.textWidth(text);
    }
    drawLines(c, font, {text}, {w}, x0, y0, canvas);
}

void drawCaption(const ReportControl& c, const QString& text, double x0, double y0,
                 ReportCanvas& canvas) {
    if (text.isEmpty()) return;
    ReportFont font = c.font;
    canvas.setFont(font);
    // Labels keep within their box; the date and page codes are shown whole.
    const QStringList lines =
        c.caption.contains(u'%') ? QStringList{text} : wrapped(text, c, font, canvas);
    std::vector<double> widths;
    for (const QString& line : lines) widths.push_back(canvas.textWidth(line));
    drawLines(c, font, lines, widths, x0, y0, canvas);
}

struct BandContext {
    const ReportData* data = nullptr;
    const std::vector<QVariant>* row = nullptr;
    const std::vector<int>* fieldOf = nullptr;  // per control of the detail band
    int page = 1, pages = 1;
    QDateTime now;
};

void drawBand(const ReportBand& band, int x0, int y0, const BandContext& ctx,
              ReportCanvas& canvas) {
    for (size_t k = 0; k < band.controls.size(); ++k) {
        const ReportControl& c = band.controls[k];
        if (!c.visible) continue;
        const QRect box(x0 + c.left, y0 + c.top, c.width, c.height);
        switch (c.kind) {
            case ControlKind::Shape:
                canvas.frameRect(box);
                break;
            case ControlKind::Label:
                if (c.back.isValid()) canvas.fillRect(box, c.back);
                drawCaption(c, ExpandCaption(c.caption, ctx.page, ctx.pages, ctx.now), x0, y0,
                            canvas);
                break;
            case ControlKind::TextBox: {
                if (!ctx.row || !ctx.fieldOf) break;
                const int i = (*ctx.fieldOf)[k];
                if (i < 0) break;
                drawValue(c, FormatValue((*ctx.row)[static_cast<size_t>(i)], ctx.data->types[static_cast<size_t>(i)], c.format),
                          x0, y0, canvas);
                break;
            }
        }
    }
}

}  // namespace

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

PageSetup PageSetupFor(const ReportDesign& design, const QSize& paper) {
    int content = 0;
    for (const ReportBand* band : {&design.reportHeader, &design.pageHeader, &design.detail,
                                   &design.pageFooter, &design.reportFooter})
        for (const ReportControl& c : band->controls)
            if (c.visible) content = std::max(content, c.right());
    PageSetup p;
    p.paper = paper;
    const int wanted = content + 2 * design.margin;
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
                int paperHeight) {
    BandContext ctx;
    ctx.data = &data;
    ctx.page = page;
    ctx.pages = pages;
    ctx.now = now;
    // Fields found once per page, not once per row.
    std::vector<int> fieldOf;
    for (const ReportControl& c : design.detail.controls)
        fieldOf.push_back(c.kind == ControlKind::TextBox ? data.fieldIndex(c.dataField) : -1);
    ctx.fieldOf = &fieldOf;
    const int x = design.margin;
    int y = design.margin;
    if (plan.reportHeader) {
        drawBand(design.reportHeader, x, y, ctx, canvas);
        y += design.reportHeader.height;
    }
    drawBand(design.pageHeader, x, y, ctx, canvas);
    y += design.pageHeader.height;
    for (int r = plan.firstRow; r < plan.firstRow + plan.rowCount; ++r) {
        ctx.row = &data.rows[static_cast<size_t>(r)];
        drawBand(design.detail, x, y, ctx, canvas);
        y += design.detail.height;
    }
    ctx.row = nullptr;
    drawBand(design.pageFooter, x, paperHeight - design.margin - design.pageFooter.height, ctx,
             canvas);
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
    const PageSetup page = PageSetupFor(design, PaperTwips(device));
    const std::vector<PagePlan> plan = Paginate(design, static_cast<int>(data.rows.size()), page.body);
    QPainter painter;
    if (!painter.begin(&device)) return fail();
    const double dpi = device.logicalDpiX();
    const QPointF origin = -device.pageLayout().paintRectPixels(static_cast<int>(dpi)).topLeft();
    const int pages = static_cast<int>(plan.size());
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return fail();
        }
        PainterCanvas canvas(painter, dpi * page.scale, origin, 10);
        RenderPage(design, data, plan[static_cast<size_t>(i)], i + 1, pages, now, canvas,
                   page.paper.height());
    }
    if (!painter.end()) return fail();
    return true;
}

}  // namespace print

#include "forms/MsgBox.h"
#include "forms/Printer.h"

namespace print {

bool PrintReport(const ReportDesign& design, const ReportData& data) {
    QString error;
    if (forms::hasPrinter() && PrintPages(design, data, forms::printer(), &error)) return true;
    if (error.isEmpty()) error = QStringLiteral("Печать не выполнена: принтер недоступен.");
    forms::MsgBox(error, forms::vbExclamation, QStringLiteral("Печать"));
    return false;
}

}  // namespace print
