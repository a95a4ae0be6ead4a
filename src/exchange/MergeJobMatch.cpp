#include "exchange/MergeJobMatch.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include "dao/Recordset.h"
#include "exchange/MergeValues.h"

namespace exchange::merging {

namespace {

// The engine's settings while a merge writes: the journal of every job's savepoint in
// memory rather than in a file, and room for the pages written; the connection's own
// come back after. Only a matter of speed: a setting refused changes nothing else.
class EngineSettings {
public:
    explicit EngineSettings(dao::Database& db) : db_(db) {
        try {
            tempStore_ = db.Scalar(QStringLiteral("PRAGMA temp_store")).toInt();
            cacheSize_ = db.Scalar(QStringLiteral("PRAGMA cache_size")).toInt();
            db.Execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
            db.Execute(QStringLiteral("PRAGMA cache_size=-65536"));
            changed_ = true;
        } catch (const dao::Error&) {
        }
    }
    ~EngineSettings() {
        if (!changed_) return;
        try {
            db_.Execute(QStringLiteral("PRAGMA temp_store=%1").arg(tempStore_));
            db_.Execute(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize_));
        } catch (const dao::Error&) {
        }
    }
    EngineSettings(const EngineSettings&) = delete;
    EngineSettings& operator=(const EngineSettings&) = delete;

private:
    dao::Database& db_;
    int tempStore_ = 0, cacheSize_ = 0;
    bool changed_ = false;
};

}  // namespace

ReferenceMap::ReferenceMap(MergeSource& src, dao::Database& dst, const QString& book,
                           const QStringList& carried) {
    const ColumnSet have(src, book);
    QStringList columns = {"Name"};
    for (const QString& c : carried)
        if (have.has(c)) columns << c;
    read_ = src.rows(book, columns, {"Code"});
    find_ = std::make_unique<dao::Statement>(
        dst, QStringLiteral("SELECT [Code] FROM %1 WHERE [Name]=? ORDER BY [Code] LIMIT 1")
                 .arg(bracketed(book)));
    add_ = std::make_unique<Inserter>(dst, book, columns);
    values_.resize(columns.size());
}

std::optional<qint64> ReferenceMap::map(const QVariant& sourceCode) {
    bool ok = false;
    const qint64 code = sourceCode.toLongLong(&ok);
    if (dao::IsNull(sourceCode) || !ok) return std::nullopt;
    if (const auto it = kept_.constFind(code); it != kept_.constEnd()) return *it;
    if (const auto it = pending_.constFind(code); it != pending_.constEnd()) return *it;

    read_->start({code});
    const bool found = read_->next();
    if (found)
        for (size_t i = 0; i < values_.size(); ++i) values_[i] = read_->value(static_cast<int>(i));
    read_->stop();
    if (!found || dao::IsNull(values_[0])) return std::nullopt;
    values_[0] = values_[0].toString();

    find_->Reset({values_[0]});
    std::optional<qint64> target;
    if (find_->Step()) target = find_->Value(0).toLongLong();
    find_->Reset();
    if (!target) {
        add_->insert(values_);
        target = add_->lastId();
    }
    pending_.insert(code, *target);
    return target;
}

JobMerge::JobMerge(MergeSource& src, dao::Database& dst, bool frontToBack)
    : books_{{{src, dst, "Men"},
              {src, dst, "Stancia"},
              {src, dst, "Agregat"},
              {src, dst, "Type",
               numbered("L", 7) + QStringList{"Direction", "PZ", "SpicaN", "SpicaF", "SpicaD"}}}} {
    // Every other field of the job row comes over when the source has it.
    const ColumnSet have(src, "Config");
    QStringList columns = kJobHeader;
    for (const ColumnInfo& c : columnsOf(dst, "Config"))
        if (!kJobHeader.contains(c.name, Qt::CaseInsensitive) && have.has(c.name))
            columns << c.name;
    jobs_ = src.rows("Config", columns);
    insertJob_ = std::make_unique<Inserter>(dst, "Config", columns.mid(1),
                                            QHash<QString, QString>{{"Remark", "''"}});
    jobWidth_ = static_cast<int>(columns.size()) - 1;
    // Only a job whose codes and date some job of ours has can be a duplicate; the
    // description, compared as the engine compares text, is then asked of those jobs
    // alone, each found by its key: a file merged twice asks of every job.
    dao::Statement headers(
        dst, QStringLiteral("SELECT [Key],[Men],[Stancia],[Agregat],[Type],[Date] FROM [Config]"));
    while (headers.Step())
        headers_[headerKey({headers.Value(1).toLongLong(), headers.Value(2).toLongLong(),
                            headers.Value(3).toLongLong(), headers.Value(4).toLongLong()},
                           headers.Value(5).toString())]
            .push_back(headers.Value(0).toLongLong());
    duplicate_ = std::make_unique<dao::Statement>(
        dst, QStringLiteral("SELECT 1 FROM [Config] WHERE [Key]=? AND [Men]=? AND [Stancia]=? "
                            "AND [Agregat]=? AND [Type]=? AND [Date]=? AND [Remark]=?"));

    data_.emplace_back(src, dst, "Vectors", vectorsMap(), false, frontToBack);
    data_.emplace_back(src, dst, "Gruz", gruzMap(), false, frontToBack);
    data_.emplace_back(src, dst, "Mode", modeMap(), false, frontToBack);
    data_.emplace_back(src, dst, "Chuv", chuvMap(), true, frontToBack);
    for (const char* t : {"Speed", "LowFreq", "HighFreq"})
        data_.emplace_back(src, dst, QLatin1String(t), pointScalarMap(), false, frontToBack);
}

MergeResult JobMerge::run(dao::Database& dst, bool jobByJob) {
    MergeResult r;
    const EngineSettings settings(dst);
    dao::Database::Transaction all(dst);
    jobs_->start({});
    while (jobs_->next()) {
        ++r.viewed;
        QString why;
        Outcome o = Outcome::Failed;
        {
            std::optional<dao::Database::Transaction> one;
            if (jobByJob) one.emplace(dst);
            const int written = dst.raw().getTotalChanges();
            try {
                o = mergeOne(&why);
            } catch (const dao::TransactionLost&) {
                // The engine threw the whole merge away: nothing more may be written.
                throw;
            } catch (const dao::Error& e) {
                // A full disk or a failing one is no fault of this job: the next
                // would meet it too, and the whole merge is given up.
                if (e.code() == SQLITE_FULL || e.code() == SQLITE_IOERR || e.code() == SQLITE_NOMEM)
                    throw;
                // The engine's first line says what went wrong; the SQL after it does not.
                why = QStringLiteral("«%1»: %2")
                          .arg(remark_, e.message().section(QLatin1Char('\n'), 0, 0));
            }
            // A job stored whole left every statement done; one given up may have
            // left some half-run, which a rollback must not meet.
            if (o == Outcome::Added) {
                if (one) one->commit();
            } else {
                reset();
                if (!one && dst.raw().getTotalChanges() != written) throw RunJobByJob();
            }
        }
        for (ReferenceMap& b : books_) o == Outcome::Added ? b.keep() : b.drop();
        if (o == Outcome::Added) ++r.added;
        if (o == Outcome::Failed && ++r.failed == 1) r.failure = why;
    }
    jobs_->stop();
    for (DataCopy& d : data_) d.finish();
    all.commit();
    return r;
}

JobMerge::Outcome JobMerge::mergeOne(QString* why) {
    const QVariant key = jobs_->value(0);
    const QVariant remarkValue = converted(dao::FieldType::Text, jobs_->value(1));
    const QString remark = dao::IsNull(remarkValue) ? QString() : remarkValue.toString();
    // A description is named by its start: the message stays readable.
    remark_ = remark.size() > 40 ? remark.left(40) + QStringLiteral("…") : remark;
    const QString named = QStringLiteral("«%1»: ").arg(remark_);
    const QString date = storedDate(jobs_->value(6));
    if (date.isEmpty()) {
        *why = named + QStringLiteral("у работы нет даты.");
        return Outcome::Failed;
    }
    std::array<qint64, 4> codes{};
    for (int i = 0; i < 4; ++i) {
        const auto code = books_[i].map(jobs_->value(2 + i));
        if (!code) {
            *why = named +
                   QStringLiteral("работа ссылается на запись справочника %1, которой нет в файле.")
                       .arg(QString::fromUtf16(kBookNames[i]));
            return Outcome::Failed;
        }
        codes[i] = *code;
    }

    // The day alone: a stored date with a time of day is never the same job.
    const QString day = date.left(10);
    if (const auto same = headers_.find(headerKey(codes, day)); same != headers_.end())
        for (const qint64 job : same->second) {
            duplicate_->Reset({job, codes[0], codes[1], codes[2], codes[3], day, remark});
            const bool duplicate = duplicate_->Step();
            duplicate_->Reset();
            if (duplicate) return Outcome::Duplicate;
        }

    insertJob_->addRow();
    insertJob_->set(0, remark);
    for (int i = 0; i < 4; ++i) insertJob_->setInteger(1 + i, codes[static_cast<size_t>(i)]);
    insertJob_->set(5, date);
    const dao::Statement* raw = jobs_->statement();
    for (int i = 6; i < jobWidth_; ++i)
        if (!raw || !insertJob_->take(i, *raw, i + 2)) insertJob_->set(i, jobs_->value(i + 1));
    insertJob_->store();
    const qint64 newKey = insertJob_->lastId();
    headers_[headerKey(codes, date)].push_back(newKey);

    // Rows under key 0 are the forecast's scratch rows, nobody's data.
    bool ok = false;
    if (!dao::IsNull(key) && key.toLongLong(&ok) != 0 && ok)
        for (DataCopy& d : data_) d.copy(key, newKey);
    return Outcome::Added;
}

void JobMerge::reset() {
    duplicate_->Reset();
    insertJob_->reset();
    for (ReferenceMap& b : books_) b.reset();
    for (DataCopy& d : data_) d.reset();
}

}  // namespace exchange::merging
