// The engine layer against bare SQLite: many rows added through a recordset in one
// transaction, FindFirst over a recordset of ten thousand rows, and reading ten
// thousand rows of a recordset that follows its table, with no change and after
// one change made elsewhere, against stepping the same query in the engine.
// (The merge has its own file; this one holds the program's main.)
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "dao/Database.h"
#include "dao/Recordset.h"

namespace {

const char* kSchema =
    "CREATE TABLE Vectors (N LONG, A1 SINGLE DEFAULT 0, F1 LONG DEFAULT 0, A2 SINGLE DEFAULT 0, "
    "F2 LONG DEFAULT 0, View BOOLEAN NOT NULL DEFAULT 1, Direction BYTE, Key LONG)";

std::shared_ptr<dao::Database> freshDb(QTemporaryDir& dir) {
    const QString path = dir.filePath("b.mdb");
    QFile::remove(path);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.close();
    auto db = dao::Database::Open(path);
    db->Execute(kSchema);
    return db;
}

constexpr int kRows = 100000;

void BM_RecordsetAddNew(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshDb(dir);
        state.ResumeTiming();
        auto rs = db->OpenRecordset("SELECT * FROM Vectors WHERE Key=1 ORDER BY N");
        dao::Database::Transaction t(*db);
        for (int i = 1; i <= kRows; ++i) {
            rs->AddNew();
            rs->SetValue("N", i);
            rs->SetValue("A1", 1.5 * i);
            rs->SetValue("F1", i % 360);
            rs->SetValue("Direction", 1);
            rs->SetValue("Key", 1);
            rs->Update();
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordsetAddNew)->Unit(benchmark::kMillisecond);

void BM_BarePreparedInsert(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshDb(dir);
        state.ResumeTiming();
        SQLite::Database& raw = db->raw();
        SQLite::Transaction t(raw);
        SQLite::Statement st(raw, "INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, ?, ?, ?)");
        for (int i = 1; i <= kRows; ++i) {
            st.bind(1, i);
            st.bind(2, static_cast<double>(static_cast<float>(1.5 * i)));
            st.bind(3, i % 360);
            st.bind(4, 1);
            st.bind(5, 1);
            st.exec();
            st.reset();
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BarePreparedInsert)->Unit(benchmark::kMillisecond);

void BM_FindFirst10k(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = freshDb(dir);
    {
        dao::Database::Transaction t(*db);
        for (int i = 1; i <= 10000; ++i) db->Execute("INSERT INTO Vectors (N, Key) VALUES (?, 1)", {i});
        t.commit();
    }
    auto rs = db->OpenRecordset("SELECT * FROM Vectors ORDER BY N");
    for (auto _ : state) {
        rs->FindFirst("N=9999");
        benchmark::DoNotOptimize(rs->NoMatch());
    }
}
BENCHMARK(BM_FindFirst10k)->Unit(benchmark::kMillisecond);

// Ten thousand rows, as a recordset over a large job reads them.
std::shared_ptr<dao::Database> tenThousand(QTemporaryDir& dir) {
    auto db = freshDb(dir);
    dao::Database::Transaction t(*db);
    for (int i = 1; i <= 10000; ++i)
        db->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, ?, 1, 1)", {i, 0.5 * i, i % 360});
    t.commit();
    return db;
}

const char* kWalkSql = "SELECT * FROM Vectors WHERE Key=1 ORDER BY N";

double walk(dao::Recordset& rs) {
    double sum = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        sum += rs.Value("N").toInt() + rs.Value("A1").toDouble() + rs.Value("F1").toInt();
    return sum;
}

// Floor: the query stepped in the engine, three columns read per row.
void BM_Walk10k_EngineQuery(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = tenThousand(dir);
    SQLite::Statement st(db->raw(), kWalkSql);
    for (auto _ : state) {
        double sum = 0;
        while (st.executeStep())
            sum += st.getColumn(0).getInt() + st.getColumn(1).getDouble() + st.getColumn(2).getInt();
        st.reset();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Walk10k_EngineQuery)->Unit(benchmark::kMicrosecond);

void BM_Walk10k_NoChange(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = tenThousand(dir);
    auto rs = db->OpenRecordset(kWalkSql);
    for (auto _ : state) benchmark::DoNotOptimize(walk(*rs));
}
BENCHMARK(BM_Walk10k_NoChange)->Unit(benchmark::kMicrosecond);

// One row edited through a statement before each walk; the edit itself is not timed.
void BM_Walk10k_AfterOneEdit(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = tenThousand(dir);
    auto rs = db->OpenRecordset(kWalkSql);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db->Execute("UPDATE Vectors SET F1=? WHERE N=?", {i % 360, 1 + (i * 7919) % 10000});
        ++i;
        state.ResumeTiming();
        benchmark::DoNotOptimize(walk(*rs));
    }
}
BENCHMARK(BM_Walk10k_AfterOneEdit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
