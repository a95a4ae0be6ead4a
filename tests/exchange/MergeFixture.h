#pragma once

// The program's database (a fresh delivered copy) as the target, and source files that
// the tests make themselves: a delivered copy for the current layout, with tables
// re-created in the older layouts where a test needs them.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>

#include "exchange/Merge.h"
#include "frame/JobListSupport.h"

class MergeFixture : public JobListFixture {
protected:
    // A source file of the current layout, empty of jobs.
    QString makeSource(const QString& name = QStringLiteral("other.mdb")) {
        const QString path = dir_.file(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Runs a statement on a file outside the program. Table definitions go straight to
    // the engine, as another program would write them.
    static void run(const QString& path, const QString& sql, const dao::Params& params = {}) {
        if (params.empty()) {
            SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
            raw.exec(sql.toStdString());
            return;
        }
        auto db = dao::Database::Open(path);
        db->Execute(sql, params);
        db->Close();
    }

    static QVariant scalar(const QString& path, const QString& sql, const dao::Params& params = {}) {
        auto db = dao::Database::Open(path);
        const QVariant v = db->Scalar(sql, params);
        db->Close();
        return v;
    }

    // The merge as the program runs it, on the program's database, outside any window.
    exchange::MergeResult merge(const QString& source) {
        auto db = dao::Database::Open(dir_.dbPath());
        const exchange::MergeResult r = exchange::MergeDatabase(source, *db);
        db->Close();
        return r;
    }

    // The program's database for reading results (the helpers of the list read gDB).
    void openTarget() { gDB = dao::Database::Open(dir_.dbPath()); }

    // Keys of the program's jobs with this description, in key order.
    std::vector<int> keysOf(const QString& remark) {
        std::vector<int> keys;
        auto rs = gDB->OpenRecordset("SELECT Key FROM Config WHERE Remark=? COLLATE BINARY ORDER BY Key",
                                     {remark});
        if (rs->RecordCount() == 0) return keys;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) keys.push_back(rs->Value("Key").toInt());
        return keys;
    }

    // The byte image of a file, to prove that it was left alone.
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
