#pragma once

// The jobs of the other file against ours: the reference books matched by name, a job
// we already have left out, every other one written with its data rows.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "dao/Database.h"
#include "dao/Statement.h"
#include "exchange/Merge.h"
#include "exchange/MergeInserter.h"
#include "exchange/MergeRowCopy.h"
#include "exchange/MergeSource.h"

namespace exchange::merging {

// A merge undone, to be run again with a savepoint for every job: a job was given up
// after it wrote something while jobs had none of their own.
struct RunJobByJob {};

// The header fields a job cannot do without, in the order the job query reads them.
inline const QStringList kJobHeader = {"Key",     "Remark", "Men", "Stancia",
                                       "Agregat", "Type",   "Date"};

// The target's code for a code of one of the source's reference books: by name, the
// name added when the target lacks it. A name added for a job that is then undone is
// forgotten with it.
class ReferenceMap {
public:
    ReferenceMap(MergeSource& src, dao::Database& dst, const QString& book,
                 const QStringList& carried = {});

    // Nothing when the source's book has no named row under that code.
    std::optional<qint64> map(const QVariant& sourceCode);

    void keep() {
        kept_.insert(pending_);
        pending_.clear();
    }
    void drop() { pending_.clear(); }
    void reset() {
        read_->stop();
        find_->Reset();
        add_->reset();
    }

private:
    std::unique_ptr<SourceRows> read_;
    std::unique_ptr<dao::Statement> find_;
    std::unique_ptr<Inserter> add_;
    std::vector<QVariant> values_;
    QHash<qint64, qint64> kept_, pending_;
};

// The jobs of one file merged into ours, in one transaction.
class JobMerge {
public:
    // `frontToBack`: each data table read once, beside the jobs, where the file allows.
    JobMerge(MergeSource& src, dao::Database& dst, bool frontToBack);

    // Raises RunJobByJob when `jobByJob` is false and a job cannot be left out alone, and
    // RunByKey when a table read front to back does not keep a job's rows together.
    MergeResult run(dao::Database& dst, bool jobByJob);

private:
    enum class Outcome { Added, Duplicate, Failed };

    Outcome mergeOne(QString* why);

    // No statement may stay half-run when a savepoint is rolled back.
    void reset();

    std::array<ReferenceMap, 4> books_;
    std::unique_ptr<SourceRows> jobs_;
    std::unique_ptr<dao::Statement> duplicate_;
    std::unique_ptr<Inserter> insertJob_;
    // A job's codes and stored date.
    using Header = std::tuple<qint64, qint64, qint64, qint64, QString>;
    static Header headerKey(const std::array<qint64, 4>& codes, const QString& date) {
        return {codes[0], codes[1], codes[2], codes[3], date};
    }

    int jobWidth_ = 0;  // fields of a job's row that are written
    std::vector<DataCopy> data_;
    // The keys of our jobs by their codes and stored date, added ones too.
    std::map<Header, std::vector<qint64>> headers_;
    QString remark_;  // of the job being merged, to name it when it fails
};

}  // namespace exchange::merging
