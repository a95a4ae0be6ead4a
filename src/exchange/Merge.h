#pragma once

// The merge of another database file: its jobs, with the reference names they use and
// their data rows, come into the open database. No widget here: the job list's
// "Добавить" runs it and tells the user (AddDatabase.h).

#include <QString>
#include <memory>

#include "dao/Database.h"
#include "dao/Types.h"
#include "exchange/MergeSource.h"

namespace exchange {

// The chosen file was refused before anything was written; the text is for the user.
class MergeRefused : public dao::Error {
public:
    using dao::Error::Error;
};

struct MergeResult {
    int viewed = 0;   // rows of the source's job table, carrier rows included
    int added = 0;    // jobs stored whole
    int failed = 0;   // jobs that could not be stored; they left no trace
    QString failure;  // why the first of those failed
};

// Opens `path` read-only and checks it: not the file `ownPath`, a file of this program or
// of the old engine (Jet 3 or Jet 4, read whole at once), undamaged, with the job table and
// the four reference books. A file of this program is read without a lock and without any
// file made beside it (one with changes in a -wal file through a private copy); one with a
// journal left by an unfinished write is refused. Raises MergeRefused.
std::unique_ptr<MergeSource> OpenMergeSource(const QString& path, const QString& ownPath);

// Merges every job of `source` into `target` in one transaction, each job under a savepoint
// of its own. A job is skipped when `target` already holds one with the same description,
// references and date (midnight of the source's day). Reference books are matched by name,
// without regard to case; the older column layouts of the regimes and the per-point scalar
// tables are read into the current columns. Raises dao::Error, with nothing changed, when
// the transaction as a whole cannot be stored.
MergeResult MergeJobs(MergeSource& source, dao::Database& target);

// Both of the above, with the target's own file refused as a source.
MergeResult MergeDatabase(const QString& path, dao::Database& target);

// "Просмотрено n работ." and the count of added jobs, as the user reads them.
QString MergeMessage(const MergeResult& result);

}  // namespace exchange
