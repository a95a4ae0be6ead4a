// The two roads through the job's windows on a 100-run job, each against the floor
// of the engine measured in the same run:
// - one slider step of the balancing forecast with the forecast's windows open
//   (vectors, weights, increments, diagram, shaft line, sensitivity, correlation and
//   maximum increments); floor: bare prepared writes of the same predicted rows in one
//   transaction;
// - one vector typed into the vectors table with every window that follows it open;
//   floor: the same row written and committed alone.
// Each should fit in one frame (16 ms): `frames` says how many it took. On a disk the
// floor's one commit can take a frame by itself, so the ratio is what is guarded.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QAction>
#include <QMdiArea>
#include <QApplication>
#include <QSlider>
#include <chrono>
#include <ctime>
#include <cstdio>

#include "BenchWindows.h"
#include "dao/Database.h"
#include "forms/WindowRegistry.h"
#include "frame/Program.h"
#include "frame/frmMain.h"
#include "state/Settings.h"
#include "state/State.h"
#include "support/TestSupport.h"
#include "tables/TableCommands.h"
#include "tables/frmTableVectors.h"
#include "tables/frmViewGruz.h"
#include "views/ViewCommands.h"

namespace {

constexpr int kRuns = 100;
constexpr int kWeights = 12;
// Road against floor. The floor is mostly one commit's sync, which on this shared
// disk takes from 2 to 60 ms from one run to the next, so the guard is loose (a road
// falling back to work it does not need); the processor time of a road is printed
// beside it and is the steadier figure.
constexpr double kMaxRatio = 12.0;

int addJob(const QString& dbPath) {
    auto db = dao::Database::Open(dbPath);
    dao::Database::Transaction t(*db);
    db->Execute("INSERT INTO Config (Remark, Date) VALUES ('Прогноз', '2026-12-01')");
    const int key = db->Scalar("SELECT max(Key) FROM Config").toInt();
    for (int n = 1; n <= kRuns; ++n) {
        dao::Params v = {n};
        for (int i = 1; i <= 8; ++i) {
            v.push_back(
                static_cast<double>(static_cast<float>(20.0 + (n * 7 + i * 13) % 97 / 3.0)));
            v.push_back((n * 31 + i * 47) % 360);
        }
        v.push_back(key);
        db->Execute(
            "INSERT INTO Vectors (N, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, F7, "
            "A8, F8, View, Direction, Key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, 1, 1, ?)",
            v);
    }
    for (int n = 1; n <= kRuns; ++n)
        db->Execute("INSERT INTO Mode (N, Param1, Param2, Param9, Key) VALUES (?, ?, ?, ?, ?)",
                    {n, 100.0 + n, 120.0 + (n % 7), 200.0 + n * n % 13, key});
    // The weights lie in the first steps, so a change of the first one moves every run.
    for (int k = 0; k < kWeights; ++k)
        db->Execute("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, '', ?)",
                    {2 + k * 8, QString::number(k % 4 + 1), 150 + 10 * k, (37 * k) % 360, key});
    t.commit();
    db->Close();
    return key;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor time of this process: the step's own work, without the disk's sync.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The floor: the predicted rows as they stand, deleted and written again by a bare
// prepared statement in one transaction.
void bareRewrite(dao::Database& db, const std::vector<std::vector<double>>& rows) {
    SQLite::Database& raw = db.raw();
    SQLite::Transaction t(raw);
    raw.exec("DELETE FROM Vectors WHERE Key=0 AND N<>1");
    SQLite::Statement st(
        raw,
        "INSERT INTO Vectors (N, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, "
        "F7, A8, F8, View, Direction, Key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, 1, 1, 0)");
    for (const auto& r : rows) {
        for (size_t c = 0; c < r.size(); ++c) st.bind(static_cast<int>(c) + 1, r[c]);
        st.exec();
        st.reset();
    }
    t.commit();
}

std::vector<std::vector<double>> predictedRows(dao::Database& db) {
    std::vector<std::vector<double>> rows;
    SQLite::Statement st(db.raw(),
                         "SELECT N, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, F7, A8, F8 "
                         "FROM Vectors WHERE Key=0 AND N<>1 ORDER BY N");
    while (st.executeStep()) {
        std::vector<double> r;
        for (int c = 0; c < 17; ++c) r.push_back(st.getColumn(c).getDouble());
        rows.push_back(std::move(r));
    }
    return rows;
}

// The program started on the 100-run job in a program folder of its own.
bool startOnJob(const testsupport::ProgramDir& dir) {
    const int key = addJob(dir.dbPath());
    frame::SetProgramFolder(dir.path());
    settings::Clear();
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
    return frame::StartProgram();
}

QStringList openWindows(std::initializer_list<const char*> names) {
    QStringList opened;
    for (const char* name : names)
        if (bench::OpenWindow(QString::fromLatin1(name))) opened << name;
    QApplication::processEvents();
    return opened;
}

// The windows side by side in a grid on a main window of 1600 by 1000 pixels, each of
// them in view: the views draw at every change. Cascaded, the last opened cover the
// others.
void tileWindows() {
    if (frmMain* m = forms::existing<frmMain>()) {
        m->showNormal();
        m->resize(1600, 1000);
        QApplication::processEvents();
        m->MDIArea->tileSubWindows();
    }
    QApplication::processEvents();
}

void closeProgram() {
    for (const QPointer<QWidget>& f : forms::openForms())
        if (f) f->close();
    QApplication::processEvents();
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();
    frame::SetProgramFolder(QString());
}

// The counters of a road: its time, processor time and floor per iteration, the ratio
// and the frames it took, printed as well (a benchmark that reports an error shows no
// counters). False when the ratio is past the guard.
bool report(benchmark::State& state, const char* road, const QStringList& opened, bool tiled,
            double ours, double cpu, double floor) {
    const double n = static_cast<double>(state.iterations());
    state.counters["windows"] = static_cast<double>(opened.size());
    state.counters["road_ms"] = ours / n * 1000;
    state.counters["road_cpu_ms"] = cpu / n * 1000;
    state.counters["floor_ms"] = floor / n * 1000;
    state.counters["ratio"] = ours / floor;
    state.counters["frames"] = ours / n / 0.016;
    state.SetLabel(opened.join(' ').toStdString());
    fprintf(stderr, "%s with %d windows%s: %.2f ms (processor %.2f ms), floor %.2f ms, ratio %.2f\n", road,
            static_cast<int>(opened.size()), tiled ? " tiled" : "", ours / n * 1000, cpu / n * 1000, floor / n * 1000,
            ours / floor);
    return ours / floor <= kMaxRatio;
}

// state.range(0): 1 with the forecast's windows open, cascaded; 2 the same tiled; 0 with
// the forecast window alone (the calculation and its one transaction).
void BM_ForecastSliderStep(benchmark::State& state) {
    testsupport::ProgramDir dir;
    if (!startOnJob(dir)) {
        state.SkipWithError("the program did not start");
        return;
    }
    QStringList opened;
    if (state.range(0) >= 1)
        opened = openWindows({"frmTableVectors", "frmTableGruz", "frmTablePrirar", "frmDiagram",
                              "frmViewLine", "frmTableChuv", "frmTableCorelation",
                              "frmTablePrirarMax"});
    if (state.range(0) == 2) tileWindows();
    bench::OpenWindow(QStringLiteral("frmViewGruz"));
    QApplication::processEvents();
    frmViewGruz* w = forms::existing<frmViewGruz>();
    if (!w || gKey != 0) {
        state.SkipWithError("the forecast did not start");
        return;
    }

    double floor = 0, ours = 0, cpu = 0;
    int mass = 100;
    for (auto _ : state) {
        mass = mass == 100 ? 900 : 100;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        w->sldMassa->setValue(mass);
        QApplication::processEvents();  // the windows repaint within the step
        cpu += cpuSeconds() - c0;
        const auto t1 = std::chrono::steady_clock::now();
        const auto rows = predictedRows(*gDB);
        const auto t2 = std::chrono::steady_clock::now();
        bareRewrite(*gDB, rows);
        const auto t3 = std::chrono::steady_clock::now();
        ours += seconds(t1 - t0);
        floor += seconds(t3 - t2);
    }
    if (!report(state, "slider step", opened, state.range(0) == 2, ours, cpu, floor))
        state.SkipWithError("a slider step is far slower than its floor");
    closeProgram();
}
BENCHMARK(BM_ForecastSliderStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(50);

// One amplitude typed into the vectors table and written as Enter writes it, with the
// windows that follow a vectors edit open (the maximum increments too, which a vectors
// edit leaves alone), and the repaint that follows. state.range(0): 0 cascaded, 1 tiled.
void BM_VectorEditInWindows(benchmark::State& state) {
    testsupport::ProgramDir dir;
    if (!startOnJob(dir)) {
        state.SkipWithError("the program did not start");
        return;
    }
    const QStringList opened =
        openWindows({"frmTablePrirar", "frmDiagram", "frmViewLine", "frmTableChuv",
                     "frmTableCorelation", "frmTablePrirarMax", "frmTableVectors"});
    if (state.range(0) == 1) tileWindows();
    auto* vectors = forms::existing<frmTableVectors>();
    if (!vectors) {
        state.SkipWithError("no vectors table");
        return;
    }
    forms::DataGrid* grid = vectors->dbGrid;
    const QModelIndex cell = grid->model()->index(50, 1);
    const int row = grid->model()->index(50, 0).data().toInt();
    const QString bare = QStringLiteral("UPDATE Vectors SET A1=? WHERE Key=%1 AND N=%2 AND Direction=1")
                             .arg(OpenJobKey())
                             .arg(row);
    double floor = 0, ours = 0, cpu = 0;
    int typed = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        grid->model()->setData(cell, QString::number(20 + ++typed % 7) + QStringLiteral(",5"));
        grid->commitPendingRow();
        QApplication::processEvents();
        cpu += cpuSeconds() - c0;
        const auto t1 = std::chrono::steady_clock::now();
        {
            dao::Database::Transaction t(*gDB);
            gDB->Execute(bare, {20.0 + typed % 7});
            t.commit();
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t1 - t0);
        floor += seconds(t2 - t1);
    }
    if (!report(state, "vector edit", opened, state.range(0) == 1, ours, cpu, floor))
        state.SkipWithError("a vector edit is far slower than its floor");
    closeProgram();
}
BENCHMARK(BM_VectorEditInWindows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
