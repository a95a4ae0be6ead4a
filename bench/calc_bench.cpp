// The calculations against the floor of the engine: all-pairs increments of a
// 500-run job (124,750 rows) next to bare prepared inserts of the very same rows into
// the emptied table, both measured in the same run; the ratio is what counts.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "calc/Correlation.h"
#include "calc/Increments.h"
#include "calc/MaxIncrements.h"
#include "calc/Sensitivity.h"
#include "dao/Database.h"
#include "dao/Recordset.h"

namespace {

constexpr int kRuns = 500;

std::shared_ptr<dao::Database> jobDb(QTemporaryDir& dir) {
    const QString path = dir.filePath("Korvanta.mdb");
    QFile::remove(path);
    QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto db = dao::Database::Open(path);
    dao::Database::Transaction t(*db);
    for (int n = 1; n <= kRuns; ++n) {
        dao::Params v = {n};
        for (int i = 1; i <= 8; ++i) {
            v.push_back(static_cast<double>(static_cast<float>(20.0 + (n * 7 + i * 13) % 97 / 3.0)));
            v.push_back((n * 31 + i * 47) % 360);
        }
        db->Execute("INSERT INTO Vectors (N, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, F7, "
                    "A8, F8, Direction, Key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, 1, 1)",
                    v);
    }
    t.commit();
    return db;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_AllPairsIncrementsAgainstBareInserts(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = jobDb(dir);
    auto vectors = db->OpenRecordset("Select * From Vectors WHERE Key=1 AND Direction=1 Order By N");
    // The rows the floor inserts: worked out once, outside its timing.
    const auto runs = calc::ReadRuns(*vectors);
    std::vector<calc::PrirarRow> rows;
    for (const auto& [i, j] : calc::PrirarPairs(runs, calc::PrirarVariant::Large, {}))
        rows.push_back(calc::AccountPrirarRow(runs[i], runs[j]));

    // Each side starts from an empty table and writes every row: the program may not
    // find the floor's rows already there and leave them be.
    const auto empty = [&] { db->Execute("DELETE FROM Prirar"); };
    const auto complete = [&] {
        return db->Scalar("SELECT count(*) FROM Prirar").toInt() == kRuns * (kRuns - 1) / 2;
    };
    double floor = 0, ours = 0;
    bool whole = true;
    for (auto _ : state) {
        empty();
        auto t0 = std::chrono::steady_clock::now();
        {
            SQLite::Database& raw = db->raw();
            SQLite::Transaction t(raw);
            SQLite::Statement st(raw,
                                 "INSERT INTO Prirar (N, M, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, "
                                 "F6, A7, F7, A8, F8) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?)");
            for (const calc::PrirarRow& r : rows) {
                st.bind(1, r.n.toInt());
                st.bind(2, r.m.toInt());
                for (int i = 1; i <= 8; ++i) {
                    st.bind(1 + 2 * i, static_cast<double>(r.a[i]));
                    if (r.hasF[i]) st.bind(2 + 2 * i, r.f[i]);
                    else st.bind(2 + 2 * i);
                }
                st.exec();
                st.reset();
            }
            t.commit();
        }
        floor += seconds(std::chrono::steady_clock::now() - t0);
        whole = whole && complete();
        empty();
        auto t1 = std::chrono::steady_clock::now();
        calc::AccountPrirar(*db, vectors.get(), calc::PrirarVariant::Large);
        ours += seconds(std::chrono::steady_clock::now() - t1);
        whole = whole && complete();
    }
    if (!whole) state.SkipWithError("wrong number of increment rows");
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floor / n * 1000;
    state.counters["increments_ms"] = ours / n * 1000;
    state.counters["ratio"] = ours / floor;
    if (ours / floor > 1.5) state.SkipWithError("increments slower than 1.5 times the bare inserts");
}
BENCHMARK(BM_AllPairsIncrementsAgainstBareInserts)->Unit(benchmark::kMillisecond)->Iterations(5);

// One vectors edit on a 100-run job with every calculation window open: the row
// written, the vectors read again, the increments, the sensitivity coefficients, the
// maximum increments and the correlation, all in the one transaction the grid opens
// around an edit. The floor is the same row written and committed alone: on a disk
// the commit's sync is most of an edit, so the road should cost little more.
void BM_OneVectorEditRoad(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = jobDb(dir);
    {
        dao::Database::Transaction t(*db);
        db->Execute("DELETE FROM Vectors WHERE N>100");
        for (int n = 1; n <= 100; ++n) {
            db->Execute("INSERT INTO Mode (N, Param1, Param2, Param9, Key) VALUES (?, ?, ?, ?, 1)",
                        {n, 100.0 + n, 120.0 + (n % 7), 200.0 + n * n % 13});
            if (n % 10 == 0)
                db->Execute("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, '1', 500, 30, '-', 1)", {n});
        }
        t.commit();
    }
    auto vectors = db->OpenRecordset("Select * From Vectors WHERE Key=1 AND Direction=1 Order By N");
    auto gruz = db->OpenRecordset("Select * From Gruz WHERE Key=1 Order By N");
    auto mode = db->OpenRecordset("Select * From Mode WHERE Key=1 Order By N");
    std::array<bool, 9> shown{};
    shown.fill(true);
    std::array<QString, 9> names;
    std::array<QString, 27> params;
    const QString edit = "UPDATE Vectors SET A1=? WHERE Key=1 AND Direction=1 AND N=50";
    double floor = 0, road = 0;
    std::array<double, 5> steps{};
    int typed = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            dao::Database::Transaction t(*db);
            db->Execute(edit, {20.0 + ++typed % 7});
            t.commit();
        }
        auto t1 = std::chrono::steady_clock::now();
        {
            dao::Database::Transaction t(*db);
            db->Execute(edit, {20.0 + ++typed % 7});
            vectors->Requery();
            auto ta = std::chrono::steady_clock::now();
            calc::AccountPrirar(*db, vectors.get(), calc::PrirarVariant::Small);
            auto tb = std::chrono::steady_clock::now();
            calc::AccountChuv(*db, 1, 1, *gruz, *vectors);
            auto tc = std::chrono::steady_clock::now();
            calc::AccountPrirarMax(*db, vectors.get(), shown, names, calc::PrirarVariant::Small);
            auto td = std::chrono::steady_clock::now();
            calc::AccountCorelation(*db, *mode, {vectors.get(), "A", 5.0f}, 0.65f, params);
            auto te = std::chrono::steady_clock::now();
            t.commit();
            auto t2 = std::chrono::steady_clock::now();
            steps[0] += seconds(tb - ta);
            steps[1] += seconds(tc - tb);
            steps[2] += seconds(td - tc);
            steps[3] += seconds(te - td);
            steps[4] += seconds(t2 - te);
            road += seconds(t2 - t1);
        }
        floor += seconds(t1 - t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floor / n * 1000;
    state.counters["road_ms"] = road / n * 1000;
    state.counters["ratio"] = road / floor;
    state.counters["frames"] = road / n / 0.016;
    // Printed as well: a benchmark that reports an error shows no counters.
    fprintf(stderr,
            "one edit: %.2f ms, floor (the row alone) %.2f ms, ratio %.2f (increments %.2f, sensitivity "
            "%.2f, maximum %.2f, correlation %.2f, commit %.2f)\n",
            road / n * 1000, floor / n * 1000, road / floor, steps[0] / n * 1000, steps[1] / n * 1000,
            steps[2] / n * 1000, steps[3] / n * 1000, steps[4] / n * 1000);
    // A frame is 16 ms; on a disk the floor's one commit can take that long alone, so
    // past a frame the ratio tells whether the road fell back to a commit per step.
    if (road / n > 0.016 && road / floor > 2.5)
        state.SkipWithError("one edit takes more than a frame and far more than writing its row");
}
BENCHMARK(BM_OneVectorEditRoad)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
