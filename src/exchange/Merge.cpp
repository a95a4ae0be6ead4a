#include "exchange/Merge.h"

#include <QStringList>

#include "exchange/MergeJobMatch.h"
#include "exchange/MergeRowCopy.h"

namespace exchange {

MergeResult MergeJobs(MergeSource& source, dao::Database& target) {
    // Most files merge whole and keep their rows in job order. A savepoint for every job
    // costs the engine a copy of each page the job's rows go to: jobs go in without one
    // until one is given up after it wrote something; the merge is then done again, job by
    // job, so that job alone is left out. Likewise a table whose rows turn out not to lie
    // in job order is read again job by job.
    bool jobByJob = false, frontToBack = true;
    for (;;) {
        try {
            merging::JobMerge merge(source, target, frontToBack);
            return merge.run(target, jobByJob);
        } catch (const merging::RunJobByJob&) {
            jobByJob = true;
        } catch (const merging::RunByKey&) {
            frontToBack = false;
        }
    }
}

MergeResult MergeDatabase(const QString& path, dao::Database& target) {
    std::unique_ptr<MergeSource> source = OpenMergeSource(path, target.path());
    MergeResult r = MergeJobs(*source, target);
    source->close();
    return r;
}

QString MergeMessage(const MergeResult& r) {
    QString text = QStringLiteral("Просмотрено %1 работ.\r\n").arg(r.viewed);
    text += r.added > 0 ? QStringLiteral("Успешно добавлено %1 новых работ.").arg(r.added)
                        : QStringLiteral("Не добавлено ни одной работы.");
    if (r.failed > 0)
        text += QStringLiteral("\r\nНе удалось добавить работ: %1. Первая из них — %2")
                    .arg(r.failed)
                    .arg(r.failure);
    return text;
}

}  // namespace exchange
