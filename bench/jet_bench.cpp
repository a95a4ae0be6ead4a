// The reading of an old engine's file of 2,000 jobs (the merge's tables, about five
// million values) against mdb-export of the same tables to CSV, measured in the same
// run. The file is made in the set-up: generated jobs in this program's database, written
// in the old format. Goal: ratio ≤ 1.5 (processor time of the reader and the program
// against that of mdb-export; the wall-clock ratio is shown beside it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <chrono>
#include <ctime>

#include "JobGenerator.h"
#include "exchange/JetFile.h"
#include "support/JetWriter.h"

extern char** environ;

namespace {

constexpr int kJobs = 2000;

const QStringList kTables = {"Config", "Men",  "Stancia", "Agregat", "Type",    "Vectors",
                             "Gruz",   "Mode", "Chuv",    "Speed",   "LowFreq", "HighFreq"};

// Made once per run in the temporary folder; the generated database is kept there.
QString oldFile() {
    static const QString path = [] {
        const QString dir = QDir::temp().filePath(QStringLiteral("korvanta-bench"));
        QDir().mkpath(dir);
        const QString own = dir + QStringLiteral("/jobs-%1-for-jet.mdb").arg(kJobs);
        bench::MakeJobsFile(own, kJobs);
        const QString jet = dir + QStringLiteral("/jobs-%1-jet4.mdb").arg(kJobs);
        testsupport::WriteJet4(jet, testsupport::TablesOf(own, kTables),
                               QStringLiteral(KORVANTA_JET_SAMPLES "/testV2000.mdb"));
        return jet;
    }();
    return path;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Processor time of this process and of its children waited for so far.
double cpuSeconds() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// mdb-export FILE TABLE > /dev/null, for every table.
void exportAll(const QString& file) {
    const QByteArray f = QFile::encodeName(file);
    for (const QString& t : kTables) {
        const QByteArray table = t.toUtf8();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("mdb-export"), const_cast<char*>(f.constData()),
                        const_cast<char*>(table.constData()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "mdb-export", &actions, nullptr, argv, environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
}

void BM_ReadOldFileAgainstMdbExport(benchmark::State& state) {
    if (QStandardPaths::findExecutable("mdb-export").isEmpty()) {
        state.SkipWithError("mdb-export (Debian package mdbtools) is not installed");
        return;
    }
    const QString file = oldFile();
    double floorCpu = 0, floorWall = 0, readCpu = 0, readWall = 0;
    size_t rows = 0;
    for (auto _ : state) {
        double c0 = cpuSeconds(), w0 = wallSeconds();
        exportAll(file);
        floorCpu += cpuSeconds() - c0;
        floorWall += wallSeconds() - w0;

        c0 = cpuSeconds();
        w0 = wallSeconds();
        const std::vector<exchange::MemoryTable> tables = exchange::ReadJetTables(file, kTables);
        const double cpu = cpuSeconds() - c0, wall = wallSeconds() - w0;
        readCpu += cpu;
        readWall += wall;
        state.SetIterationTime(wall);
        rows = 0;
        for (const auto& t : tables) rows += t.rowCount();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["file_mb"] = static_cast<double>(QFile(file).size()) / (1 << 20);
    state.counters["mdb_export_cpu_ms"] = 1000 * floorCpu / n;
    state.counters["mdb_export_wall_ms"] = 1000 * floorWall / n;
    state.counters["read_cpu_ms"] = 1000 * readCpu / n;
    state.counters["ratio_cpu_to_mdb_export"] = readCpu / floorCpu;  // goal: at most 1.5
    state.counters["ratio_wall_to_mdb_export"] = readWall / floorWall;
}
BENCHMARK(BM_ReadOldFileAgainstMdbExport)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
