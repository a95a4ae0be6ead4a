// The merge of a 1,000-job file against the engine's own copy of the same rows (the file
// attached, INSERT … SELECT table by table in one transaction, no mapping, no checks),
// measured in the same run as processor time. Goal: ratio ≤ 2.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <ctime>

#include "dao/Database.h"
#include "dao/Statement.h"
#include "exchange/Merge.h"

namespace {

constexpr int kJobs = 1000;
constexpr int kRuns = 8;  // rows per job in each run table

const QStringList kTables = {"Vectors", "Gruz", "Mode", "Chuv", "Speed", "LowFreq", "HighFreq"};

QString freshCopy(const QString& path) {
    QFile::remove(path);
    QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Column names of a table but Key.
QStringList dataColumns(dao::Database& db, const QString& table) {
    dao::Statement st(db, "SELECT name FROM pragma_table_info(?)");
    st.Reset({table});
    QStringList out;
    while (st.Step())
        if (st.Value(0).toString() != "Key") out << "[" + st.Value(0).toString() + "]";
    return out;
}

QString marks(int n) {
    QStringList m;
    for (int i = 0; i < n; ++i) m << "?";
    return m.join(',');
}

void insertRows(dao::Database& db, const QString& table, int key, int rows, int statusColumn = -1) {
    const QStringList cols = dataColumns(db, table);
    dao::Statement ins(db, QStringLiteral("INSERT INTO %1 (%2,[Key]) VALUES (%3)")
                               .arg(table, cols.join(','), marks(cols.size() + 1)));
    for (int n = 1; n <= rows; ++n) {
        dao::Params p;
        for (int c = 0; c < cols.size(); ++c) {
            if (c == statusColumn)
                p.push_back(n % 2 ? QStringLiteral("Ручной ввод") : QStringLiteral("Расчет"));
            else if (cols[c] == "[Direction]")
                p.push_back(1 + n % 2);
            else if (cols[c] == "[N]")
                p.push_back(n);
            else if (cols[c] == "[P]" || cols[c] == "[Prim]" || cols[c] == "[Time]" ||
                     cols[c] == "[Mode]")
                p.push_back(QStringLiteral("т%1").arg(n));
            else
                p.push_back(static_cast<double>(static_cast<float>(key * 0.5 + n + c * 0.25)));
        }
        p.push_back(key);
        ins.Reset(p);
        ins.Exec();
    }
}

// A colleague's file: 1,000 jobs over a few stations, each with runs in every table.
QString makeSource(const QString& path) {
    auto db = dao::Database::Open(freshCopy(path));
    dao::Database::Transaction t(*db);
    for (const char* book : {"Men", "Stancia", "Agregat", "Type"})
        for (int i = 1; i <= 5; ++i)
            db->Execute(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(book),
                        {QStringLiteral("%1 %2").arg(book).arg(i)});
    const QStringList chuv = dataColumns(*db, "Chuv");
    for (int j = 1; j <= kJobs; ++j) {
        db->Execute(
            "INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) VALUES (?,?,?,?,?,?)",
            {QStringLiteral("Работа %1").arg(j), 1 + j % 5, 1 + j % 4, 1 + j % 3, 1 + j % 2,
             QStringLiteral("2026-%1-%2")
                 .arg(1 + j % 12, 2, 10, QChar('0'))
                 .arg(1 + j % 28, 2, 10, QChar('0'))});
        for (const QString& table : kTables)
            insertRows(*db, table, j, table == "Gruz" || table == "Chuv" ? kRuns / 2 : kRuns,
                       table == "Chuv" ? static_cast<int>(chuv.indexOf("[Status]")) : -1);
    }
    t.commit();
    db->Close();
    return path;
}

// The floor: every row the merge brings over, copied by the engine itself, table by
// table, set against set, the keys moved past the target's own.
void setBasedCopy(const QString& source, dao::Database& dst) {
    dst.Execute("ATTACH DATABASE ? AS src", {source});
    {
        dao::Database::Transaction t(dst);
        const qint64 shift = dst.Scalar("SELECT coalesce(max(Key), 0) FROM Config").toLongLong();
        const QStringList config = dataColumns(dst, "Config");
        dst.Execute(
            QStringLiteral(
                "INSERT INTO Config ([Key],%1) SELECT [Key]+?,%1 FROM src.Config ORDER BY rowid")
                .arg(config.join(',')),
            {shift});
        for (const QString& table : kTables) {
            const QStringList cols = dataColumns(dst, table);
            const QString where = table == "Chuv" ? " AND Status='Ручной ввод'" : "";
            dst.Execute(
                QStringLiteral("INSERT INTO %1 (%2,[Key]) SELECT %2,[Key]+? FROM src.%1 "
                               "WHERE [Key] IN (SELECT [Key] FROM src.Config)%3 ORDER BY rowid")
                    .arg(table, cols.join(','), where),
                {shift});
        }
        t.commit();
    }
    dst.Execute("DETACH DATABASE src");
}

// Processor time of this thread: the machine may be busy with other work, which would
// stretch the two sides of the ratio unevenly in wall time.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_MergeAgainstSetBasedCopy(benchmark::State& state) {
    QTemporaryDir dir;
    const QString source = makeSource(dir.filePath("colleague.mdb"));
    double floor = 0, merge = 0;
    int added = 0;
    for (auto _ : state) {
        {
            auto dst = dao::Database::Open(freshCopy(dir.filePath("floor.mdb")));
            const double t0 = cpuSeconds();
            setBasedCopy(source, *dst);
            floor += cpuSeconds() - t0;
        }
        auto dst = dao::Database::Open(freshCopy(dir.filePath("Korvanta.mdb")));
        const double t0 = cpuSeconds();
        added = exchange::MergeDatabase(source, *dst).added;
        const double s = cpuSeconds() - t0;
        merge += s;
        state.SetIterationTime(s);
    }
    state.counters["jobs_added"] = added;
    state.counters["set_based_copy_cpu_ms"] =
        1000 * floor / static_cast<double>(state.iterations());
    state.counters["ratio_to_set_based_copy"] = merge / floor;  // goal: at most 2
}
BENCHMARK(BM_MergeAgainstSetBasedCopy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
