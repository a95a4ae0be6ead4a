// The engine layer against bare SQLite: many rows added through a recordset in one
// transaction, and FindFirst over a recordset of ten thousand rows.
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
