// The log beside a file the program writes: the file alone holds every saved change a
// moment after it was saved, while each edit still waits for one sync only; and a
// commit that failed on its way to the disk never comes back, also when the process
// then ends without closing the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <vector>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "support/FaultyDisk.h"

namespace {

using dao::Database;
using testsupport::FaultyDisk;
using Clock = std::chrono::steady_clock;

// A file as the program keeps it: the log on, folded in when the program is idle.
std::shared_ptr<Database> openAsTheProgram(const QString& path) {
    auto db = Database::Open(path);
    db->UseWriteAheadLog();
    db->FoldLogWhenIdle();
    return db;
}

// What a user's copy of the file alone holds (no log beside it): the marks of the rows.
QStringList marksInACopy(const QString& file) {
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath("Копия.mdb");
    if (!QFile::copy(file, copy)) return {QStringLiteral("copy failed")};
    auto db = Database::Open(copy, Database::Mode::ReadOnly);
    QStringList marks;
    auto rs = db->OpenRecordset("SELECT Remark FROM Saved ORDER BY rowid");
    for (; !rs->Eof(); rs->MoveNext()) marks << rs->Value("Remark").toString();
    return marks;
}

std::string joined(const QStringList& marks) { return marks.join(QStringLiteral(" | ")).toStdString(); }

class LogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FaultyDisk::Install();
        path_ = dir_.filePath("Korvanta.mdb");
        {
            QFile f(path_);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        auto db = Database::Open(path_);
        db->Execute("CREATE TABLE Saved (N LONG, Remark TEXT(50), A SINGLE DEFAULT 0)");
        db->Execute("INSERT INTO Saved (N, Remark) VALUES (0, 'до сеанса')");
        db->Close();
    }

    QTemporaryDir dir_;
    QString path_;
};

// --- The file alone holds what was saved -------------------------------------------

struct Save {
    const char* name;
    std::function<void(Database&, const QString& mark)> write;
};

void PrintTo(const Save& s, std::ostream* os) { *os << s.name; }

class SavedChange : public LogFixture, public ::testing::WithParamInterface<Save> {};

TEST_P(SavedChange, IsInACopyOfTheFileAloneASecondLaterAndCostTheEditOneSync) {
    auto db = openAsTheProgram(path_);
    // The session's first edit: the log is begun.
    db->Execute("INSERT INTO Saved (N, Remark) VALUES (1, 'первая правка')");
    QThread::msleep(1000);
    EXPECT_EQ(joined(marksInACopy(path_)), "до сеанса | первая правка");

    // After a fold the log goes on where it was: the edit waits for its own sync alone.
    const QString mark = QString::fromUtf8(GetParam().name);
    FaultyDisk::Count();
    GetParam().write(*db, mark);
    EXPECT_EQ(FaultyDisk::SyncsHere(), 1) << "the edit waits for one sync, the fold is not on its way";
    QThread::msleep(1000);
    EXPECT_EQ(joined(marksInACopy(path_)), joined({"до сеанса", "первая правка", mark}));
    // The program goes on writing the file it has open.
    db->Execute("INSERT INTO Saved (N, Remark) VALUES (9, 'после копии')");
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM Saved").toInt(), 4);
    db->Close();
    EXPECT_FALSE(QFileInfo::exists(path_ + "-wal")) << "one file again once closed";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SavedChange,
    ::testing::Values(
        Save{"statement",
             [](Database& db, const QString& mark) {
                 db.Execute("INSERT INTO Saved (N, Remark) VALUES (2, ?)", {mark});
             }},
        Save{"transaction",
             [](Database& db, const QString& mark) {
                 Database::Transaction t(db);
                 // More than a page cache's worth: written in the middle of it as well.
                 for (int n = 1; n <= 3000; ++n)
                     db.Execute("INSERT INTO Saved (N, Remark) VALUES (?, 'строка')", {n + 100});
                 db.Execute("DELETE FROM Saved WHERE N > 100");
                 db.Execute("INSERT INTO Saved (N, Remark) VALUES (2, ?)", {mark});
                 t.commit();
             }},
        Save{"recordset",
             [](Database& db, const QString& mark) {
                 auto rs = db.OpenRecordset("SELECT * FROM Saved");
                 rs->AddNew();
                 rs->SetValue("N", 2);
                 rs->SetValue("Remark", mark);
                 rs->Update();
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Edits that never pause (a slider dragged, rows typed on and on): the fold does not
// wait for the end of them.
TEST_F(LogFixture, EditsThatGoOnAreInTheFileASecondAfterEach) {
    auto db = openAsTheProgram(path_);
    std::vector<Clock::time_point> savedAt;
    const Clock::time_point start = Clock::now();
    QStringList copied;
    Clock::time_point copiedAt;
    for (int n = 1; Clock::now() - start < std::chrono::milliseconds(2500); ++n) {
        {
            // A slider step's commit does not wait for the disk; the fold takes it too.
            Database::Transaction t(*db, n % 2 ? Database::Durability::OnDisk : Database::Durability::Scratch);
            db->Execute("INSERT INTO Saved (N, Remark) VALUES (?, ?)", {n, QString::number(n)});
            t.commit();
        }
        savedAt.push_back(Clock::now());
        if (copied.isEmpty() && Clock::now() - start > std::chrono::milliseconds(2000)) {
            copiedAt = Clock::now();
            copied = marksInACopy(path_);
        }
        QThread::msleep(40);
    }
    ASSERT_FALSE(copied.isEmpty());
    int due = 0;
    while (due < static_cast<int>(savedAt.size()) && savedAt[due] <= copiedAt - std::chrono::seconds(1)) ++due;
    ASSERT_GT(due, 0);
    ASSERT_GE(copied.size(), due + 1) << "every edit saved a second before the copy is in it";
    for (int n = 1; n <= due; ++n) EXPECT_EQ(copied[n].toStdString(), std::to_string(n));
}

// --- A failed commit stays failed --------------------------------------------------

struct FailedCommit {
    const char* name;
    std::function<void(Database&)> write;
};

void PrintTo(const FailedCommit& c, std::ostream* os) { *os << c.name; }

const FailedCommit kFailedCommits[] = {
    {"transaction",
     [](Database& db) {
         Database::Transaction t(db);
         for (int n = 1; n <= 500; ++n)
             db.Execute("INSERT INTO Saved (N, Remark) VALUES (?, 'не сохранено')", {n + 1000});
         t.commit();
     }},
    {"statement", [](Database& db) { db.Execute("UPDATE Saved SET Remark = 'не сохранено', A = 7"); }},
    {"recordset",
     [](Database& db) {
         auto rs = db.OpenRecordset("SELECT * FROM Saved WHERE N = 1");
         rs->Edit();
         rs->SetValue("Remark", QStringLiteral("не сохранено"));
         rs->Update();
     }},
};

// Run by the test below in a child process: commits once, then once more with the log's
// sync failing, writes down what it was told, and ends without closing the file.
TEST_F(LogFixture, FailsACommitAndDies) {
    const QString file = qEnvironmentVariable("KORVANTA_FAILED_COMMIT_FILE");
    const QString which = qEnvironmentVariable("KORVANTA_FAILED_COMMIT");
    if (file.isEmpty()) GTEST_SKIP() << "only as the child of AFailedCommitStaysFailedAfterTheProcessDies";
    auto db = openAsTheProgram(file);
    db->Execute("INSERT INTO Saved (N, Remark) VALUES (1, 'сохранено')");
    QString told = QStringLiteral("nothing was told");
    for (const FailedCommit& c : kFailedCommits) {
        if (which != QLatin1String(c.name)) continue;
        FaultyDisk::FailNextSync("-wal");
        try {
            c.write(*db);
        } catch (const dao::Error& e) {
            told = e.message();
        }
    }
    QFile out(file + ".told");
    if (out.open(QIODevice::WriteOnly)) out.write(told.toUtf8());
    out.close();
    // A kill, a power cut: no close, no fold.
    ::kill(::getpid(), SIGKILL);
}

class FailedCommitCase : public LogFixture, public ::testing::WithParamInterface<FailedCommit> {};

TEST_P(FailedCommitCase, StaysFailedAfterTheProcessDies) {
    const QByteArray exe = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    const QByteArray file = QFile::encodeName(path_);
    const QByteArray which = GetParam().name;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("KORVANTA_FAILED_COMMIT_FILE", file.constData(), 1);
        ::setenv("KORVANTA_FAILED_COMMIT", which.constData(), 1);
        ::execl(exe.constData(), exe.constData(), "--gtest_filter=LogFixture.FailsACommitAndDies", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended without a close";

    QFile toldFile(path_ + ".told");
    ASSERT_TRUE(toldFile.open(QIODevice::ReadOnly));
    const QString told = QString::fromUtf8(toldFile.readAll());
    EXPECT_TRUE(told.startsWith(QStringLiteral("Ошибка чтения или записи файла базы данных. Проверьте диск.")))
        << told.toStdString();
    EXPECT_FALSE(told.contains("disk I/O error")) << told.toStdString();
    EXPECT_FALSE(told.contains("аварийном завершении")) << "the log was emptied: " << told.toStdString();

    // The next start finds the file as it was before the failed commit.
    auto db = Database::Open(path_);
    EXPECT_EQ(db->Scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM Saved WHERE Remark = 'не сохранено'").toInt(), 0);
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM Saved").toInt(), 2);
    EXPECT_EQ(db->Scalar("SELECT Remark FROM Saved WHERE N = 1").toString(), "сохранено");
    EXPECT_EQ(db->Scalar("SELECT sum(A) FROM Saved").toDouble(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Commits, FailedCommitCase, ::testing::ValuesIn(kFailedCommits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
