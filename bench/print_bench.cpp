// A report of 1, 10 and 22 pages paginated and drawn to PDF, against the floor: the same
// texts drawn straight onto a PDF writer page by page at the same places.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "print/ReportEngine.h"
#include "print/Reports.h"

namespace {

constexpr int kRows = 1000;
constexpr int kPaperHeight = 16838;  // A4 in twips

// Points are numbered from 1, so index 0 stays untouched; pointOnCount has to agree with the
// number of pointOn flags set.
print::ReportContext context() {
    print::ReportContext c;
    c.remark = QStringLiteral("Балансировка ротора генератора");
    c.directionName = QStringLiteral("Вертикальное");
    for (int i = 1; i <= 8; ++i) {
        c.pointOn[i] = true;
        c.pointName[i] = QStringLiteral("Подш. %1").arg(i);
    }
    c.pointOnCount = 8;
    return c;
}

// Each row holds 17 values: N, then A and F for each of the eight points. The fields, the types
// and the values must keep this same order.
print::ReportData rows(int count = kRows) {
    print::ReportData d;
    d.fields << "N";
    d.types = {dao::FieldType::Long};
    for (int i = 1; i <= 8; ++i) {
        d.fields << QStringLiteral("A%1").arg(i) << QStringLiteral("F%1").arg(i);
        d.types.push_back(dao::FieldType::Single);
        d.types.push_back(dao::FieldType::Long);
    }
    for (int r = 1; r <= count; ++r) {
        std::vector<QVariant> row{r};
        for (int i = 1; i <= 8; ++i) {
            // Rounded to single precision to match the declared Single type, then widened again
            // for the QVariant.
            row.push_back(static_cast<double>(static_cast<float>(r * 0.37 + i)));
            // The remainder keeps the value within 0 to 359: row 50 at point 1 gives 395 % 360 =
            // 35.
            row.push_back((r * 7 + i * 45) % 360);
        }
        d.rows.push_back(std::move(row));
    }
    return d;
}

// With no margins the painter's origin is the corner of the sheet, so positions count from the
// paper's edge.
void setUpWriter(QPdfWriter& pdf) {
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
}

// The rows that fill `pages` pages of the vectors report.
int rowsFor(const print::ReportDesign& design, int pages) {
    // Grows the count until one more row would need page `pages` + 1, so the last page comes out
    // full. Each step paginates anew, which is why callers do this before their timed loop.
    int rows = 1;
    while (static_cast<int>(print::Paginate(design, rows + 1, kPaperHeight - 1000).size()) <= pages)
        ++rows;
    return rows;
}

void BM_ReportToPdf(benchmark::State& state) {
    const print::ReportDesign design = print::rptVectors(context());
    const print::ReportData data = rows(rowsFor(design, static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        setUpWriter(pdf);
        print::PrintPages(design, data, pdf);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_ReportToPdf)
    ->Arg(1)
    ->Arg(10)
    ->Arg(22)
    ->ArgName("pages")
    ->Unit(benchmark::kMillisecond);

// The floor: the texts the report puts on each page, already made, drawn in one font.
void BM_TextsStraightToPdf(benchmark::State& state) {
    const print::ReportDesign design = print::rptVectors(context());
    const int count = rowsFor(design, static_cast<int>(state.range(0)));
    const print::ReportData data = rows(count);
    // The same count and height as in rowsFor, so the plan matches the page count asked for and
    // its row indexes stay inside data.rows.
    const auto plan = print::Paginate(design, count, kPaperHeight - 1000);
    std::vector<std::vector<std::pair<QPointF, QString>>> pages;
    for (const print::PagePlan& p : plan) {
        std::vector<std::pair<QPointF, QString>> texts;
        // With a report header the rows start at 2900, otherwise at 1100; the first baseline lies
        // 200 lower, at 3100 or 1300.
        double y = 500 + (p.reportHeader ? 1800 : 0) + 600;
        for (int r = p.firstRow; r < p.firstRow + p.rowCount; ++r, y += 300)
            for (int f = 0; f < data.fields.size(); ++f)
                texts.emplace_back(QPointF(500 + f * 600, y + 200), data.rows[r][f].toString());
        pages.push_back(std::move(texts));
    }
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        setUpWriter(pdf);
        QPainter painter(&pdf);
        // Positions are in twips, 1440 to the inch: at 1200 dpi the factor is 0.833, and 3100
        // lands on dot 2583.
        painter.scale(pdf.resolution() / 1440.0, pdf.resolution() / 1440.0);
        painter.setFont(print::twipsFont(print::reportFont()));
        for (size_t i = 0; i < pages.size(); ++i) {
            // The writer already stands on its first page; a call before page 0 would leave a
            // blank sheet.
            if (i > 0) pdf.newPage();
            for (const auto& [at, text] : pages[i]) painter.drawText(at, text);
        }
        // Ending the painter completes the PDF, so the size is read from a finished document.
        painter.end();
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_TextsStraightToPdf)
    ->Arg(1)
    ->Arg(10)
    ->Arg(22)
    ->ArgName("pages")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin in the QGuiApplication constructor, so this must come first; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
