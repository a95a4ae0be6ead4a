#pragma once

// Helpers of the job-list tests: acting on a modal dialog while it runs, jobs with
// chosen names, and snapshots of a job's rows.

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "FrameFixture.h"
#include "state/JobOps.h"

// Acts on dialog D when it is on the screen (its exec() runs meanwhile), at most `limit`
// times, and cancels it when the action left it open, so that no test hangs on a modal loop.
template <class D>
class OnDialog {
public:
    explicit OnDialog(std::function<void(D&)> act, int limit = 1)
        : act_(std::move(act)), limit_(limit) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    int times() const { return times_; }

private:
    void poll() {
        D* d = forms::existing<D>();
        if (busy_ || times_ >= limit_ || !d || !d->isVisible()) return;
        busy_ = true;
        ++times_;
        QPointer<D> guard(d);
        act_(*d);
        if (guard && guard->isVisible()) guard->reject();
        busy_ = false;
    }

    std::function<void(D&)> act_;
    QTimer timer_;
    int limit_;
    int times_ = 0;
    bool busy_ = false;
};

struct JobHeaderRow {
    QString station, unit, type, men, remark;
    QString date = QStringLiteral("2026-12-01");
};

class JobListFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        allowModalLoops();
    }

    // Adds a job before the program starts (or to the database file `path`); reference
    // names are reused only when they match exactly, so names that differ in case are
    // separate rows.
    int addJobRow(const JobHeaderRow& j, const QString& path = {}) {
        auto db = dao::Database::Open(path.isEmpty() ? dir_.dbPath() : path);
        const auto code = [&](const QString& table, const QString& name) {
            const QVariant c = db->Scalar(
                QStringLiteral("SELECT Code FROM %1 WHERE Name = ? COLLATE BINARY").arg(table),
                {name});
            if (!dao::IsNull(c)) return c.toInt();
            db->Execute(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(table), {name});
            return db->Scalar(QStringLiteral("SELECT max(Code) FROM %1").arg(table)).toInt();
        };
        const int men = code("Men", j.men), st = code("Stancia", j.station),
                  ag = code("Agregat", j.unit), ty = code("Type", j.type);
        db->Execute(
            "INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) VALUES (?,?,?,?,?,?)",
            {j.remark, men, st, ag, ty, j.date});
        const int key = db->Scalar("SELECT max(Key) FROM Config").toInt();
        db->Close();
        return key;
    }

    // Gives a job rows in each of its seven data tables (two directions where there are
    // directions), every column set.
    void fillJob(int key, int seed, const QString& path = {}) {
        auto db = dao::Database::Open(path.isEmpty() ? dir_.dbPath() : path);
        for (int n = 1; n <= 2; ++n) {
            const int dir = n;
            dao::Params vp = {n};
            for (int i = 1; i <= 8; ++i)
                vp.push_back(seed + n + i * 0.5), vp.push_back(seed * 10 + i);
            vp.push_back(n == 2 ? 0 : 1);
            vp.push_back(dir);
            vp.push_back(key);
            db->Execute(
                "INSERT INTO Vectors "
                "(N,A1,F1,A2,F2,A3,F3,A4,F4,A5,F5,A6,F6,A7,F7,A8,F8,View,Direction,Key) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                vp);
            dao::Params cp = {n, QStringLiteral("П%1").arg(seed)};
            for (int i = 1; i <= 8; ++i) cp.push_back(seed + i / 3.0), cp.push_back(i * 7);
            cp.push_back(QStringLiteral("Расчет"));
            cp.push_back(dir);
            cp.push_back(key);
            db->Execute(
                "INSERT INTO Chuv "
                "(N,P,A1,F1,A2,F2,A3,F3,A4,F4,A5,F5,A6,F6,A7,F7,A8,F8,Status,Direction,Key) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                cp);
            db->Execute("INSERT INTO Gruz (N,P,Massa,F,Prim,Key) VALUES (?,?,?,?,?,?)",
                        {n, QStringLiteral("1"), 100 * seed + n, 45 * n,
                         QStringLiteral("груз д'Арк"), key});
            for (const char* t : {"Speed", "LowFreq", "HighFreq"}) {
                dao::Params pp = {n};
                for (int i = 1; i <= 8; ++i) pp.push_back(seed + n * 0.25 + i);
                pp.push_back(dir);
                pp.push_back(key);
                db->Execute(
                    QStringLiteral("INSERT INTO %1 (N,P1,P2,P3,P4,P5,P6,P7,P8,Direction,Key) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?)")
                        .arg(QLatin1String(t)),
                    pp);
            }
            QString cols = "N", marks = "?";
            dao::Params mp = {n};
            for (int i = 1; i <= 26; ++i) {
                cols += QStringLiteral(",Param%1").arg(i);
                marks += ",?";
                mp.push_back(seed + i * 1.5);
            }
            mp.push_back(QStringLiteral("12:0%1").arg(n));
            mp.push_back(QStringLiteral("Режим %1").arg(n));
            mp.push_back(key);
            db->Execute(QStringLiteral("INSERT INTO Mode (%1,Time,Mode,Key) VALUES (%2,?,?,?)")
                            .arg(cols, marks),
                        mp);
        }
        db->Close();
    }

    // Every row of `table` under `key` (in the program's database or in `db`), each as the
    // text of all its columns but Key, in stored order; Config rows also leave out the
    // description and the picture.
    static QStringList rowsOf(const QString& table, int key, dao::Database* db = nullptr) {
        QStringList out;
        auto rs = (db ? *db : *gDB).OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE Key=? ORDER BY rowid").arg(table), {key});
        if (rs->RecordCount() == 0) return out;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const QString f = rs->FieldName(i);
                if (f == "Key" || (table == "Config" && (f == "Remark" || f == "Picture")))
                    continue;
                const QVariant v = rs->Value(i);
                cells << f + "=" + (dao::IsNull(v) ? QStringLiteral("<Null>") : v.toString());
            }
            out << cells.join(';');
        }
        return out;
    }

    // All rows of the eight job tables, with their keys, as text.
    static QStringList everyJobRow() {
        QStringList out;
        for (const QString& t : QStringList{"Config", "Chuv", "Gruz", "HighFreq", "LowFreq", "Mode",
                                            "Speed", "Vectors"}) {
            auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
            if (rs->RecordCount() == 0) continue;
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                QStringList cells{t};
                for (int i = 0; i < rs->FieldCount(); ++i) cells << rs->Value(i).toString();
                out << cells.join('|');
            }
        }
        return out;
    }

    static int count(const QString& sql, const dao::Params& p = {}) {
        return gDB->Scalar(sql, p).toInt();
    }
};

// Text of the tree: one line per node, indented by level, with its key.
inline QStringList treeText(const QTreeWidget* tree) {
    QStringList out;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item,
                                                                int level) {
        out << QString(level * 2, ' ') + item->data(0, Qt::UserRole).toString() + " " +
                   item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
}
