// Writes of many rows when the disk fills up: at every write of each operation the
// disk is made full; the database must then be exactly as it was, the user told why
// and that nothing was stored, and the same operation must work once space is free.

#include <sqlite3.h>

#include <QCryptographicHash>
#include <functional>
#include <iostream>
#include <optional>

#include "ClipboardFixture.h"
#include "calc/Increments.h"
#include "calc/Prognoz.h"
#include "dao/Connection.h"
#include "dao/Statement.h"
#include "exchange/Merge.h"
#include "state/JobOps.h"
#include "support/FaultyDisk.h"

namespace {

using testsupport::FaultyDisk;

const QString kDiskFull = QStringLiteral("На диске не хватает места для базы данных. Освободите место и повторите.");

// Rows of n cells, each row ended by CR LF.
QString block(int rows, int cells) {
    QString text;
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= cells; ++c) row << QString::number(r * 100 + c) + QStringLiteral(",5");
        text += row.join('\t') + "\r\n";
    }
    return text;
}

// Inserts the rows of one job: runs of vectors in two directions, weights, regimes.
void fillJob(dao::Database& db, int key, int runs) {
    dao::Statement v(db, "INSERT INTO Vectors (N, A1, F1, A2, F2, A3, F3, View, Direction, Key) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)");
    for (int dir = 1; dir <= 2; ++dir)
        for (int n = 1; n <= runs; ++n) {
            v.Reset({n, 10.0 + n, 30 * n % 360, 20.0 + n, 45 * n % 360, 5.0 + n, 90, dir, key});
            v.Exec();
        }
    dao::Statement g(db, "INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, ?, ?)");
    for (int n = 2; n <= 4; ++n) {
        g.Reset({n, n - 1, 100 * n, 45 * n, QStringLiteral("пробный груз %1").arg(n), key});
        g.Exec();
    }
    dao::Statement m(db, "INSERT INTO Mode (N, Param1, Param2, Param9, Key) VALUES (?, ?, ?, ?, ?)");
    for (int n = 1; n <= runs; ++n) {
        m.Reset({n, 900 + n, 240, 300, key});
        m.Exec();
    }
}

int addHeader(dao::Database& db, const QString& remark) {
    db.Execute("INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) VALUES (?, 1, 1, 1, 1, ?)",
               {remark, QStringLiteral("2026-11-%1").arg(10 + remark.size() % 15)});
    return db.Scalar("SELECT max(Key) FROM Config").toInt();
}

// Every row of every table, in stored order: equal texts, equal databases.
QByteArray contents(dao::Database& db) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    QStringList tables;
    {
        dao::Statement t(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        while (t.Step()) tables << t.Value(0).toString();
    }
    for (const QString& table : tables) {
        h.addData(table.toUtf8());
        dao::Statement rows(db, QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table));
        while (rows.Step())
            for (int i = 0; i < rows.ColumnCount(); ++i) {
                h.addData(rows.Value(i).toString().toUtf8());
                h.addData(QByteArrayView("\x1f"));
            }
    }
    return h.result().toHex();
}

// A copy of the database in memory, put back through the engine's backup: the test
// undoes an operation that worked and runs it again on the same rows.
class Snapshot {
public:
    explicit Snapshot(dao::Database& db) {
        sqlite3_open(":memory:", &mem_);
        copy(db.raw().getHandle(), mem_);
        emptyLog(db);
    }
    ~Snapshot() { sqlite3_close(mem_); }
    void restore(dao::Database& db) {
        copy(mem_, db.raw().getHandle());
        emptyLog(db);
        db.connection()->changes.allChanged();
    }

private:
    // Every run starts with the log beside the file empty, as the first one: writes
    // into space that a log grown by an earlier run holds would never find the disk full.
    static void emptyLog(dao::Database& db) {
        sqlite3_wal_checkpoint_v2(db.raw().getHandle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    static void copy(sqlite3* from, sqlite3* to) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        ASSERT_NE(b, nullptr) << sqlite3_errmsg(to);
        EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
        EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
    }
    sqlite3* mem_ = nullptr;
};

struct Operation {
    const char* name;
    // Runs the operation: nullopt when it worked, else what the user was told.
    std::function<std::optional<QString>()> run;
    // Ends what a successful run left running (before its rows are put back).
    std::function<void()> finish = [] {};
    // A phrase of the message that says nothing was stored.
    const char* nothingStored;
};

class DiskFullTest : public ClipboardFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        FaultyDisk::Install();
        ClipboardFixture::SetUp();
        showPoints(3);
        {
            auto db = dao::Database::Open(dir_.dbPath());
            dao::Database::Transaction t(*db);
            fillJob(*db, key_, 12);
            other_ = addHeader(*db, "Другая работа");
            fillJob(*db, other_, 30);
            t.commit();
        }
        source_ = dir_.file("source.mdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), source_));
        QFile::setPermissions(source_, QFile::ReadOwner | QFile::WriteOwner);
        {
            auto db = dao::Database::Open(source_);
            dao::Database::Transaction t(*db);
            for (const char* men : {"Иванов", "Петров"}) db->Execute("INSERT INTO Men (Name) VALUES (?)", {men});
            for (const char* st : {"Рязанская ГРЭС", "Шатурская ГРЭС"})
                db->Execute("INSERT INTO Stancia (Name) VALUES (?)", {st});
            db->Execute("INSERT INTO Agregat (Name) VALUES ('ТГ-3')");
            db->Execute("INSERT INTO Type (Name) VALUES ('К-300-240')");
            for (int j = 0; j < 15; ++j) fillJob(*db, addHeader(*db, QStringLiteral("Пуск %1").arg(j)), 10);
            t.commit();
        }
        start();
        ASSERT_NE(open(kVectors), nullptr);
        // A small page cache: the engine writes in the middle of an operation too,
        // not only when it is committed.
        gDB->Execute("PRAGMA cache_size=8");
    }

    void TearDown() override {
        FaultyDisk::Free();
        if (calc::PrognozRunning()) calc::EndPrognoz();
        ClipboardFixture::TearDown();
    }

    Operation operation(const QString& name) {
        const auto caught = [](const std::function<void()>& f) -> std::optional<QString> {
            try {
                f();
            } catch (const dao::Error& e) {
                return e.message();
            }
            return std::nullopt;
        };
        if (name == "merge")
            return {"merge",
                    [=, this] {
                        return caught([&] {
                            const auto r = exchange::MergeDatabase(source_, *gDB);
                            if (r.added != 15) throw dao::Error(exchange::MergeMessage(r));
                        });
                    },
                    [] {}, "ничего"};
        if (name == "paste")
            return {"paste",
                    [this]() -> std::optional<QString> {
                        const auto before = messages().size();
                        paste(block(40, 6));
                        if (messages().size() == before) return std::nullopt;
                        return messages().last().text;
                    },
                    [] {}, "Данные не вставлены, таблица не изменена."};
        if (name == "copy")
            return {"copy", [=, this] { return caught([&] { frame::CopyJob(other_); }); }, [] {}, "ничего"};
        if (name == "delete")
            return {"delete", [=, this] { return caught([&] { frame::DeleteJob(other_); }); }, [] {}, "ничего"};
        if (name == "increments") {
            // The small variant's rows stored first: the large one then rewrites some
            // rows in place and adds the rest, as an edit's increments do.
            calc::AccountPrirar(*gDB, rsVectors.get(), calc::PrirarVariant::Small);
            return {"increments", [=] {
                        return caught([] {
                            calc::AccountPrirar(*gDB, rsVectors.get(), calc::PrirarVariant::Large);
                        });
                    },
                    [] {}, "ничего"};
        }
        if (name == "slider") {
            // A running forecast: a step writes its weight and the predicted runs over
            // the rows of the last one.
            calc::InitPrognoz();
            std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
            if (!w.empty()) w[0].mass += 250;
            return {"slider", [=] {
                        return caught([w] {
                            if (!calc::SetPrognozWeights(w)) throw dao::Error("шаг прогноза не сделан");
                        });
                    },
                    [] {}, "ничего"};
        }
        return {"forecast",
                [=] {
                    return caught([] {
                        calc::InitPrognoz();
                        if (!calc::PrognozRunning()) throw dao::Error("прогноз не начат");
                    });
                },
                [] { calc::EndPrognoz(); }, "ничего"};
    }

    int other_ = 0;
    QString source_;
};

TEST_P(DiskFullTest, AtEveryWriteNothingIsStoredTheUserIsToldAndTheRetryWorks) {
    const Operation op = operation(GetParam());
    Snapshot snapshot(*gDB);
    const QByteArray before = contents(*gDB);

    // How many writes the operation makes when nothing fails.
    FaultyDisk::Count();
    ASSERT_EQ(op.run(), std::nullopt) << "the operation works on a disk with space";
    const long writes = FaultyDisk::Writes();
    op.finish();
    snapshot.restore(*gDB);
    ASSERT_EQ(contents(*gDB), before);
    ASSERT_GT(writes, 0);

    long failedAt = 0, lastFailing = 0, retried = 0, lost = 0;
    const long middle = (writes + 1) / 2;
    // Space is free again: the very next try works; then its rows are taken back.
    const auto retry = [&] {
        const std::optional<QString> again = op.run();
        EXPECT_EQ(again, std::nullopt) << "the retry after a full disk";
        if (!again) ++retried;
        EXPECT_NE(contents(*gDB), before);
        op.finish();
        snapshot.restore(*gDB);
    };
    for (long k = 1; k <= writes + 1; ++k) {
        SCOPED_TRACE(QStringLiteral("%1: disk full from write %2 of %3").arg(op.name).arg(k).arg(writes).toStdString());
        FaultyDisk::FailFrom(k);
        const std::optional<QString> told = op.run();
        const long refused = FaultyDisk::Refused();
        FaultyDisk::Free();
        if (!told) {
            // The disk filled only at writes over space the files already had.
            EXPECT_EQ(refused, 0);
            op.finish();
            snapshot.restore(*gDB);
            continue;
        }
        ++failedAt;
        lastFailing = k;
        if (told->contains(QStringLiteral("ничего из неё не сохранено"))) ++lost;
        EXPECT_TRUE(told->contains(kDiskFull)) << told->toStdString();
        EXPECT_FALSE(told->contains("disk is full")) << "wholly Russian: " << told->toStdString();
        EXPECT_TRUE(told->contains(QString::fromUtf8(op.nothingStored))) << told->toStdString();
        EXPECT_EQ(contents(*gDB), before) << "nothing of the operation stayed";
        EXPECT_EQ(gDB->Scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_FALSE(gDB->TransactionLost());
        if (k == 1 || k == middle) retry();
    }
    // The last write at which the disk can fill, once more, and the retry after it.
    {
        SCOPED_TRACE(QStringLiteral("%1: disk full from its last failing write").arg(op.name).toStdString());
        FaultyDisk::FailFrom(lastFailing);
        EXPECT_NE(op.run(), std::nullopt);
        FaultyDisk::Free();
        EXPECT_EQ(contents(*gDB), before);
        retry();
    }
    EXPECT_GT(failedAt, 0);
    EXPECT_EQ(retried, 3);
    std::cout << "[ disk full ] " << op.name << ": " << writes << " writes; the disk filled at " << failedAt
              << " of them (last at write " << lastFailing << "), " << lost
              << " times the engine gave up the whole transaction; " << retried
              << " of 3 retries with space free (after the first, a middle and the last failing write) worked\n";
}

INSTANTIATE_TEST_SUITE_P(Operations, DiskFullTest,
                         ::testing::Values("merge", "paste", "copy", "delete", "forecast", "increments", "slider"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
