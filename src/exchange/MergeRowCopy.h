#pragma once

// The rows of a job's data tables, from the other file into ours under the job's new key,
// each source field read into the field of ours that holds it now.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <memory>
#include <vector>

#include "dao/Database.h"
#include "exchange/MergeInserter.h"
#include "exchange/MergeSource.h"

namespace exchange::merging {

// A merge undone, to be run again with every table read job by job: a table read front
// to back did not hold a job's rows together.
struct RunByKey {};

// A target field and the source columns that may fill it, the current one first; or a
// fixed value.
struct FieldMap {
    QString target;
    QStringList from;
    QVariant fixed = {};
};

// stem1, stem2, … stem`count`.
QStringList numbered(const QString& stem, int count);

std::vector<FieldMap> vectorsMap();
std::vector<FieldMap> gruzMap();
// The older regimes table named eleven parameters by letters.
std::vector<FieldMap> modeMap();
std::vector<FieldMap> chuvMap();
// Velocities and frequency components once stored a point's value in A1…A8.
std::vector<FieldMap> pointScalarMap();

// The rows of one data table of a job, from the source to the target under the new key.
class DataCopy {
public:
    DataCopy(MergeSource& src, dao::Database& dst, const QString& table,
             const std::vector<FieldMap>& fields, bool manualOnly, bool frontToBack);

    void copy(const QVariant& sourceKey, qint64 newKey);

    // After the last job: the rest of the table read front to back holds no row of a job
    // copied from it, or that job's rows did not lie together.
    void finish();

    // No statement on the target may stay half-run when a savepoint is rolled back; the
    // table read in key order keeps its place, in another file.
    void reset() {
        if (select_) select_->stop();
        if (insert_) insert_->reset();
    }

private:
    // Rows of a job are written in blocks of at most this many rows.
    static constexpr int kBlockRows = 1024;

    void copyInOrder(qint64 key, qint64 newKey);

    // A row that belongs to no job copied so far: one of a job copied already lies apart
    // from that job's other rows, and the table is read by key instead.
    void passOver(const dao::Statement& st) const;

    void addRow(const SourceRows& rows, qint64 newKey);

    std::unique_ptr<SourceRows> select_;
    std::unique_ptr<SourceRows> inOrder_;  // the same rows, the table read front to back
    int keyAt_ = 0;                        // the key's column in inOrder_'s rows
    bool started_ = false, more_ = false;
    qint64 lastKey_ = std::numeric_limits<qint64>::min();
    QSet<qint64> copied_;  // keys of the jobs whose rows were read front to back
    std::unique_ptr<Inserter> insert_;
    std::vector<int> from_;  // column of the source query per target field, -1 for none
    std::vector<QVariant> fixed_;
    QVariant status_;
};

}  // namespace exchange::merging
