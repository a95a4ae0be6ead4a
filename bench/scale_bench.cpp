// The program at scale, on databases of realistic jobs (JobGenerator), each figure
// next to its floor measured in the same run:
//   - start-up to the main window with the last job open, against the engine's own
//     in-place VACUUM of the same file (and the program's compaction alone, to show
//     what its checks cost); start-up beyond the compaction on its own;
//   - the job list of N jobs, shown, against its queries stepped in the engine;
//   - the peak memory of a process with the job list open (run that one alone, with
//     --benchmark_filter, for its figure to mean anything);
//   - the first job opened from the job list at start, and a later one;
//   - typing rows into the vectors table through the grid's commit path, against bare
//     prepared inserts committed one row at a time, as the grid commits them.
// Generated files are kept in the temporary folder (korvanta-bench), so only the first
// run of a size pays for making it.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchWindows.h"
#include "JobGenerator.h"
#include "dao/Database.h"
#include "dao/JetSql.h"
#include "forms/WindowRegistry.h"
#include "frame/Program.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"
#include "frame/frmStart.h"
#include "state/JobOps.h"
#include "state/Settings.h"
#include "state/State.h"
#include "support/TestSupport.h"
#include "tables/TableCommands.h"
#include "tables/frmTableVectors.h"
#include "views/ViewCommands.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Starts the program in `folder` with `key` as the last job; true when the main window
// stands on it.
bool startWithJob(const QString& folder, int key) {
    frame::SetProgramFolder(folder);
    settings::Clear();
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
    if (!frame::StartProgram()) return false;
    QApplication::processEvents();
    return gMainLoaded && gKey == key;
}

void endProgram() {
    for (const QPointer<QWidget>& f : forms::openForms())
        if (f) f->close();
    settle();
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();
    frame::SetProgramFolder(QString());
}

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// --- Start-up -------------------------------------------------------------------------

void BM_StartupToLastJob(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    testsupport::ProgramDir dir;
    bench::MakeJobsFile(dir.dbPath(), jobs);
    const int key = bench::LastJobKey(dir.dbPath());
    double vacuum = 0, compaction = 0, startup = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            SQLite::Database raw(dir.dbPath().toStdString(), SQLite::OPEN_READWRITE);
            raw.exec("VACUUM");
        }
        const auto t1 = Clock::now();
        // The program's compaction alone: its checks and the same VACUUM.
        frame::SetProgramFolder(dir.path());
        gDBPath = dir.dbPath();
        frame::CompactDatabase();
        const auto t2 = Clock::now();
        const bool ok = startWithJob(dir.path(), key);
        const auto t3 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
        endProgram();
        if (!ok) {
            state.SkipWithError("the program did not open the last job");
            return;
        }
        vacuum += ms(t1 - t0);
        compaction += ms(t2 - t1);
        startup += ms(t3 - t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["vacuum_ms"] = vacuum / n;
    state.counters["compaction_ms"] = compaction / n;
    state.counters["startup_ms"] = startup / n;
    state.counters["ratio"] = startup / vacuum;
    state.counters["compaction_ratio"] = compaction / vacuum;
}
BENCHMARK(BM_StartupToLastJob)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Start-up after the compaction, to the main window on the last job: what StartProgram
// does besides compacting the file. No floor: the goal is a fixed time whatever the
// number of jobs.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_StartupBeyondCompaction(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    testsupport::ProgramDir dir;
    bench::MakeJobsFile(dir.dbPath(), jobs);
    const int key = bench::LastJobKey(dir.dbPath());
    const auto start = [&] {
        frame::SetProgramFolder(dir.path());
        settings::Clear();
        settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
        frame::AcquireSingleInstance();
        frmList::InstallCommands();
        forms::instance<frmStart>()->show();
        gDBPath = dir.dbPath();
        const auto t0 = Clock::now();
        frame::OpenProgram();
        QApplication::processEvents();
        const double took = ms(Clock::now() - t0);
        const bool ok = gMainLoaded && gKey == key;
        endProgram();
        return ok ? took : -1.0;
    };
    // The first main window of the process pays for what every later one finds ready
    // (fonts, styles, icons): it is not measured, whatever the size.
    start();
    std::vector<double> times;
    for (auto _ : state) {
        const double took = start();
        if (took < 0) {
            state.SkipWithError("the program did not open the last job");
            return;
        }
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    state.counters["median_ms"] = median(times);
}
BENCHMARK(BM_StartupBeyondCompaction)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

// --- Job list -------------------------------------------------------------------------

// The query stepped in the engine, every column read.
void stepQuery(SQLite::Database& db, const QString& sql) {
    SQLite::Statement st(db, dao::jet::Translate(sql).toStdString());
    const dao::Params params = frame::JobListParams();
    for (int i = 0; i < std::min(static_cast<int>(params.size()), st.getBindParameterCount()); ++i) st.bind(i + 1, params[i].toString().toStdString());
    std::size_t bytes = 0;
    while (st.executeStep())
        for (int c = 0; c < st.getColumnCount(); ++c) bytes += static_cast<std::size_t>(st.getColumn(c).getBytes());
    benchmark::DoNotOptimize(bytes);
}

// The program on state.range(0) jobs with the last one open, the list to be shown in
// the table view (state.range(1) 0) or the tree view (1).
bool startForList(benchmark::State& state, testsupport::ProgramDir& dir) {
    bench::MakeJobsFile(dir.dbPath(), static_cast<int>(state.range(0)));
    if (!startWithJob(dir.path(), bench::LastJobKey(dir.dbPath()))) {
        state.SkipWithError("the program did not start");
        endProgram();
        return false;
    }
    settings::SaveSetting(settings::kConfig, "ViewList", state.range(1) == 1 ? "Дерево" : "Таблица");
    return true;
}

// state.range(1): 0 the table view, 1 the tree view. The list's own query is the floor
// of both (its current row is the job acted on); the tree view adds the tree's query.
void BM_JobList(benchmark::State& state) {
    const bool tree = state.range(1) == 1;
    testsupport::ProgramDir dir;
    if (!startForList(state, dir)) return;
    frmMain* main = forms::existing<frmMain>();
    double floor = 0, list = 0;
    int shown = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        stepQuery(gDB->raw(), frame::JobListSql(frame::kDefaultSort));
        if (tree) stepQuery(gDB->raw(), frame::JobTreeSql());
        const auto t1 = Clock::now();
        auto* l = new frmList(main);
        l->show();
        QApplication::processEvents();
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        shown = l->JobCount();
        l->close();
        settle();
        floor += ms(t1 - t0);
        list += ms(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["jobs_shown"] = shown;
    state.counters["floor_ms"] = floor / n;
    state.counters["list_ms"] = list / n;
    state.counters["ratio"] = list / floor;
    endProgram();
}
BENCHMARK(BM_JobList)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// Peak memory of the process with the list open; meaningful when run alone.
void BM_JobListPeakMemory(benchmark::State& state) {
    testsupport::ProgramDir dir;
    if (!startForList(state, dir)) return;
    for (auto _ : state) {
        auto* l = new frmList(forms::existing<frmMain>());
        l->show();
        QApplication::processEvents();
        l->close();
        settle();
    }
    state.counters["peak_MB"] = peakMegabytes();
    endProgram();
}
BENCHMARK(BM_JobListPeakMemory)->Args({30000, 0})->Args({30000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Typing rows -------------------------------------------------------------------------

void typeCell(forms::DataGrid* g, int row, int col, const QString& text) {
    g->setCurrentCell(row, col);
    QTest::keyClick(g, text.at(0).toLatin1());
    if (g->EditActive())
        if (QWidget* e = g->indexWidget(g->currentIndex())) QTest::keyClicks(e, text.mid(1));
}

void enter(forms::DataGrid* g) {
    QWidget* e = g->EditActive() ? g->indexWidget(g->currentIndex()) : nullptr;
    QTest::keyClick(e ? e : g, Qt::Key_Return);
    QApplication::processEvents();
}

// state.range(1): 1 typed key by key and Enter, with the repaints a user sees; 0 the
// cells put into the row buffer and the row committed, as the grid does on Enter, with
// the engine not waiting for the disk (on both sides).
void BM_TypeVectorRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const bool keys = state.range(1) == 1;
    testsupport::ProgramDir dir;
    bench::MakeJobsFile(dir.dbPath(), 1000);
    if (!startWithJob(dir.path(), bench::LastJobKey(dir.dbPath())) ||
        !bench::OpenWindow(QStringLiteral("frmTableVectors"))) {
        state.SkipWithError("the vectors table did not open");
        endProgram();
        return;
    }
    // state.range(2) 1: with the windows that follow a vectors edit open as well.
    if (state.range(2) == 1)
        for (const char* w : {"frmTablePrirar", "frmDiagram", "frmViewLine", "frmTableChuv", "frmTableCorelation",
                              "frmTablePrirarMax", "frmTableVectors"})
            bench::OpenWindow(QString::fromLatin1(w));
    settle();
    // Without the key events the disk's flushes would be nearly all there is to see:
    // both sides write without waiting for the disk, so the ratio shows the program's
    // own work per row.
    if (!keys) gDB->Execute(QStringLiteral("PRAGMA synchronous=OFF"));
    auto* w = forms::existing<frmTableVectors>();
    forms::DataGrid* g = w->dbGrid;
    double floor = 0, typing = 0, first = 0, last = 0;
    const int tenth = std::max(1, rows / 10);
    for (auto _ : state) {
        const int before = g->RecordCount();
        const auto t0 = Clock::now();
        auto mark = t0;
        for (int i = 0; i < rows; ++i) {
            const int row = g->RecordCount();
            if (keys) {
                typeCell(g, row, 1, QString::number(10 + i % 90));
                typeCell(g, row, 2, QString::number(i % 360));
                enter(g);
            } else {
                g->model()->setData(g->model()->index(row, 1), QString::number(10 + i % 90));
                g->model()->setData(g->model()->index(row, 2), QString::number(i % 360));
                g->commitPendingRow();
            }
            // The first and the last tenth: a row that costs more as the table grows
            // shows here.
            if (i + 1 == tenth) first += ms(Clock::now() - mark);
            if (i + 1 == rows - tenth) mark = Clock::now();
        }
        const auto t1 = Clock::now();
        last += ms(t1 - mark);
        const bool typed = g->RecordCount() == before + rows;
        {
            SQLite::Database& raw = gDB->raw();
            SQLite::Statement st(raw,
                                 "INSERT INTO Vectors (N, A1, F1, View, Direction, Key) VALUES (?, ?, ?, 1, ?, ?)");
            for (int i = 0; i < rows; ++i) {
                st.bind(1, 10000 + i);
                st.bind(2, static_cast<double>(10 + i % 90));
                st.bind(3, i % 360);
                st.bind(4, gDirection);
                st.bind(5, gKey);
                st.exec();
                st.reset();
            }
        }
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (!typed) {
            state.SkipWithError("not every typed row reached the table");
            break;
        }
        typing += ms(t1 - t0);
        floor += ms(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["typing_ms"] = typing / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = typing / floor;
    state.counters["per_row_over_floor_us"] = (typing - floor) / n / rows * 1000.0;
    state.counters["last_to_first_tenth"] = last / first;
    endProgram();
}
BENCHMARK(BM_TypeVectorRows)->Args({1000, 0, 0})->Args({1000, 1, 0})->Args({1000, 0, 1})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// --- Quitting and opening a job ---------------------------------------------------------

// The eight queries of a job's tables, stepped in the engine.
void stepJobQueries(SQLite::Database& db, int key, int direction) {
    for (const char* t : {"Vectors", "Speed", "LowFreq", "HighFreq", "Chuv"})
        stepQuery(db, QStringLiteral("SELECT * FROM %1 WHERE Key=%2 AND Direction=%3 ORDER BY N")
                          .arg(QLatin1String(t))
                          .arg(key)
                          .arg(direction));
    for (const char* t : {"Mode", "Gruz"})
        stepQuery(db, QStringLiteral("SELECT * FROM %1 WHERE Key=%2 ORDER BY N").arg(QLatin1String(t)).arg(key));
    stepQuery(db, QStringLiteral("SELECT * FROM Config WHERE Key=%1").arg(key));
}

// "Выход" with the last job open, alone (state.range(0) 0) or with the eight windows of
// the job's tables and views open (1), to the program's end. Floor: the
// engine's own part of it on the same file: the increments' scratch rows deleted in a
// connection opened and closed for it.
void BM_Quit(benchmark::State& state) {
    testsupport::ProgramDir dir;
    bench::MakeJobsFile(dir.dbPath(), 1000);
    const int key = bench::LastJobKey(dir.dbPath());
    double floor = 0, quit = 0;
    for (auto _ : state) {
        if (!startWithJob(dir.path(), key)) {
            state.SkipWithError("the program did not open the last job");
            endProgram();
            return;
        }
        if (state.range(0) == 1)
            for (const char* w : {"frmTableVectors", "frmTableGruz", "frmTablePrirar", "frmDiagram", "frmViewLine",
                                  "frmTableChuv", "frmTableCorelation", "frmTablePrirarMax"})
                bench::OpenWindow(QString::fromLatin1(w));
        settle();
        frmMain* main = forms::existing<frmMain>();
        const auto t0 = Clock::now();
        main->mnuFileExit->trigger();
        settle();
        const auto t1 = Clock::now();
        const bool ended = !gMainLoaded && !gDB;
        {
            SQLite::Database raw(dir.dbPath().toStdString(), SQLite::OPEN_READWRITE);
            raw.exec("DELETE FROM Prirar");
        }
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        endProgram();
        if (!ended) {
            state.SkipWithError("the program did not end");
            return;
        }
        quit += ms(t1 - t0);
        floor += ms(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["quit_ms"] = quit / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = quit / floor;
}
BENCHMARK(BM_Quit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// "Открыть" on row `row` of the job list, timed to the list closed and the main window
// on the job; the floor after it. True when that job is open.
bool openFromList(benchmark::State& state, frmList* l, int row, double& open, double& floor) {
    l->dbGrid->setCurrentCell(row, 0);
    const int key = l->datConfig->Recordset()->Value("Key").toInt();
    const auto t0 = Clock::now();
    l->cmdOpen->click();
    settle();
    const auto t1 = Clock::now();
    stepJobQueries(gDB->raw(), key, gDirection);
    const auto t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    open += ms(t1 - t0);
    floor += ms(t2 - t1);
    return gKey == key && gMainLoaded && !forms::existing<frmList>();
}

// "Открыть" in the job list (1,000 jobs) on the first or the second job in turn, with no
// window of the job open, to the list closed and the main window on the job. Floor: the
// job's eight queries stepped in the engine.
void BM_OpenJobFromList(benchmark::State& state) {
    testsupport::ProgramDir dir;
    bench::MakeJobsFile(dir.dbPath(), 1000);
    if (!startWithJob(dir.path(), bench::LastJobKey(dir.dbPath()))) {
        state.SkipWithError("the program did not start");
        endProgram();
        return;
    }
    settings::SaveSetting(settings::kConfig, "ViewList", "Таблица");
    frmMain* main = forms::existing<frmMain>();
    double floor = 0, open = 0;
    int turn = 0;
    bool opened = true;
    for (auto _ : state) {
        auto* l = new frmList(main);
        l->show();
        settle();
        opened = openFromList(state, l, turn++ % 2, open, floor) && opened;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = open / floor;
    endProgram();
    if (!opened) state.SkipWithError("a job was not opened");
}
BENCHMARK(BM_OpenJobFromList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The first job of a run: the program started with no last job shows the job list, and
// "Открыть" on a job makes the main window for the first time (its menus, toolbar and
// pictures), to the list closed and the main window on the job. Each iteration is a
// start of its own. Floor: the job's eight queries stepped in the engine.
void BM_FirstJobFromList(benchmark::State& state) {
    testsupport::ProgramDir dir;
    bench::MakeJobsFile(dir.dbPath(), 1000);
    double floor = 0, open = 0;
    bool opened = true;
    for (auto _ : state) {
        frame::SetProgramFolder(dir.path());
        settings::Clear();
        if (!frame::StartProgram()) {
            state.SkipWithError("the program did not start");
            endProgram();
            return;
        }
        settle();
        frmList* l = forms::existing<frmList>();
        if (!l || gMainLoaded) {
            state.SkipWithError("the job list was not shown");
            endProgram();
            return;
        }
        opened = openFromList(state, l, 0, open, floor) && opened;
        endProgram();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = open / floor;
    if (!opened) state.SkipWithError("a job was not opened");
}
BENCHMARK(BM_FirstJobFromList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
