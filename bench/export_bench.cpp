// The spreadsheet export of a large regimes table (19,900 runs, 18 columns shown: the run,
// sixteen parameters and the description) from the window's rows to the .xlsx file,
// against the floor: libxlsxwriter writing the very same cells with the same formats,
// merges, widths and page settings from values made beforehand. Both are measured in
// each iteration, one after the other, as processor time of this thread (the file is
// written by the same thread); the ratio is what counts. Goal: ratio ≤ 1.2.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/TableLayout.h"
#include "forms/DataGrid.h"
#include "support/TestSupport.h"

namespace {

constexpr int kRuns = 19900;
constexpr int kParams = 16;

double ratio = 0;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::shared_ptr<dao::Database> regimesDb(QTemporaryDir& dir) {
    const QString path = dir.filePath("Korvanta.mdb");
    QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto db = dao::Database::Open(path);
    dao::Database::Transaction t(*db);
    QString fields = QStringLiteral("N"), marks = QStringLiteral("?");
    for (int i = 1; i <= kParams; ++i) {
        fields += QStringLiteral(", Param%1").arg(i);
        marks += QStringLiteral(", ?");
    }
    const QString sql =
        QStringLiteral("INSERT INTO Mode (%1, Mode, Key) VALUES (%2, ?, 1)").arg(fields, marks);
    for (int n = 1; n <= kRuns; ++n) {
        dao::Params v = {n};
        for (int i = 1; i <= kParams; ++i)
            v.push_back(static_cast<double>(static_cast<float>((n * 37 + i * 101) % 30011 / 7.0)));
        v.push_back(n % 5 ? QStringLiteral("Нагрузка %1 МВт").arg(n % 300) : QString());
        db->Execute(sql, v);
    }
    t.commit();
    return db;
}

// The grid as the regimes window shows it: the run, the parameters, the description.
void addColumns(forms::DataGrid& grid) {
    grid.Columns().Add(QStringLiteral("№ режима"), QStringLiteral("N"), {});
    for (int i = 1; i <= kParams; ++i)
        grid.Columns().Add(QStringLiteral("%1").arg(i), QStringLiteral("Param%1").arg(i), {});
    grid.Columns().Add(QStringLiteral("Режим"), QStringLiteral("Mode"), {});
}

// The floor: the plan's own cells, already typed and styled, handed to the library one
// by one with formats made once, as a program that holds its values in plain arrays
// would write them.
struct FloorCell {
    enum Kind { Number, Text, Blank };
    int row, col, style;
    Kind kind;
    double number;
    QByteArray utf8;
};

struct Floor {
    std::vector<FloorCell> cells;
    std::vector<exchange::CellStyle> styles;
    std::vector<exchange::SheetMerge> merges;
    std::vector<double> widths;
};

Floor floorOf(const exchange::SheetPlan& plan) {
    Floor f;
    f.styles = plan.styles;
    f.merges = plan.merges;
    f.widths = plan.widths;
    for (const exchange::SheetCell& c : plan.cells) {
        using K = exchange::SheetCell::Kind;
        const FloorCell::Kind kind = c.kind == K::Text    ? FloorCell::Text
                                     : c.kind == K::Blank ? FloorCell::Blank
                                                          : FloorCell::Number;
        f.cells.push_back({c.row, c.col, c.style, kind, c.number,
                           kind == FloorCell::Text ? c.text.toUtf8() : QByteArray()});
    }
    return f;
}

lxw_format* formatOf(lxw_workbook* wb, const exchange::CellStyle& s) {
    return s == exchange::CellStyle{} ? nullptr : exchange::WorkbookFormat(wb, s);
}

void writeFloor(const Floor& f, const QByteArray& path, const QByteArray& folder) {
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(folder.constData());
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Таблица режимов");
    worksheet_set_portrait(ws);
    worksheet_set_paper(ws, 9);
    worksheet_repeat_rows(ws, 0, 4);
    for (size_t k = 0; k < f.widths.size(); ++k)
        worksheet_set_column(ws, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), f.widths[k],
                             nullptr);
    worksheet_set_row(ws, 1, 30, nullptr);
    worksheet_set_row(ws, 3, 30, nullptr);
    std::vector<lxw_format*> formats;
    for (const exchange::CellStyle& s : f.styles) formats.push_back(formatOf(wb, s));
    for (const exchange::SheetMerge& m : f.merges) {
        const FloorCell& first = f.cells[static_cast<size_t>(m.row)];
        worksheet_merge_range(ws, static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.firstCol),
                              static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.lastCol),
                              first.utf8.constData(), formats[static_cast<size_t>(first.style)]);
    }
    for (size_t i = f.merges.size(); i < f.cells.size(); ++i) {
        const FloorCell& c = f.cells[i];
        lxw_format* format = formats[static_cast<size_t>(c.style)];
        const auto row = static_cast<lxw_row_t>(c.row);
        const auto col = static_cast<lxw_col_t>(c.col);
        switch (c.kind) {
            case FloorCell::Text:
                worksheet_write_string(ws, row, col, c.utf8.constData(), format);
                break;
            case FloorCell::Blank:
                worksheet_write_blank(ws, row, col, format);
                break;
            case FloorCell::Number:
                worksheet_write_number(ws, row, col, c.number, format);
                break;
        }
    }
    worksheet_set_selection(ws, 3, 0, 3, static_cast<lxw_col_t>(f.widths.size() - 1));
    workbook_close(wb);
}

void BM_XlsxExportAgainstLibxlsxwriter(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = regimesDb(dir);
    auto rows = db->OpenRecordset("SELECT * FROM Mode WHERE Key=1 ORDER BY N");
    forms::DataGrid grid;
    addColumns(grid);
    const exchange::SheetTitles titles{QStringLiteral("Лаборатория вибродиагностики"),
                                       QStringLiteral("Пуск блока 3 после ремонта"),
                                       QStringLiteral("Вертикальное")};
    // The window has shown its rows: they are read (the floor is given them too).
    exchange::TableData shown = exchange::ReadTable(QStringLiteral("Таблица режимов"), grid, *rows);
    const Floor floor = floorOf(*exchange::ExcelBuildData(shown, false, titles));
    shown = {};
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString ourFile = dir.filePath("Экспорт.xlsx");
    const QByteArray floorFile = QFile::encodeName(dir.filePath("floor.xlsx"));

    auto exportOurs = [&] {
        const exchange::TableData table =
            exchange::ReadTable(QStringLiteral("Таблица режимов"), grid, *rows);
        std::vector<exchange::SheetPlan> sheets;
        sheets.push_back(*exchange::ExcelBuildData(table, false, titles));
        QString error;
        if (!exchange::WriteWorkbook(sheets, ourFile, error))
            state.SkipWithError(error.toUtf8().constData());
    };
    auto timed = [](const auto& work) {
        const double t0 = threadSeconds();
        work();
        return threadSeconds() - t0;
    };
    // Once each before the clock runs: the memory both use is then the process's.
    exportOurs();
    writeFloor(floor, floorFile, folder);
    double ours = 0, bare = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        // Each goes first in every other iteration: neither inherits the other's caches.
        double mine = 0, theirs = 0;
        if (oursFirst) {
            mine = timed(exportOurs);
            theirs = timed([&] { writeFloor(floor, floorFile, folder); });
        } else {
            theirs = timed([&] { writeFloor(floor, floorFile, folder); });
            mine = timed(exportOurs);
        }
        oursFirst = !oursFirst;
        ours += mine;
        bare += theirs;
        state.SetIterationTime(mine);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["floor_ms"] = bare / n * 1000;
    ratio = ours / bare;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_XlsxExportAgainstLibxlsxwriter)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    testsupport::isolateUserFiles();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ratio > 0) std::printf("xlsx export: %.2f× libxlsxwriter\n", ratio);
    return 0;
}
