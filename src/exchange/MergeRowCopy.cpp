/*
 * Copies the rows of a job's data tables from a source into the target, renaming columns through
 * the field maps built first. The DataCopy constructor matches a map against the columns the
 * source has, then prepares an insert, a query by key and, if asked, one pass over the whole
 * table. copy() runs once per job, using the pass while keys keep rising and the query otherwise.
 * finish() must follow the last job, because only the unread rest of the pass can show that a
 * job's rows lay scattered.
 */
#include "exchange/MergeRowCopy.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "exchange/MergeValues.h"

namespace exchange::merging {

namespace {

const QString kDirection = QStringLiteral("Direction");

std::vector<FieldMap> sameNames(const QStringList& names) {
    std::vector<FieldMap> out;
    for (const QString& n : names) out.push_back({n, {n}});
    return out;
}

QStringList pointPairs() {
    QStringList out;
    for (int i = 1; i <= 8; ++i)
        out << QStringLiteral("A%1").arg(i) << QStringLiteral("F%1").arg(i);
    return out;
}

// A row without a direction would stay out of sight in every direction's view.
const QHash<QString, QString> kDirectionOne = {{kDirection, QStringLiteral("1")}};

}  // namespace

QStringList numbered(const QString& stem, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i) out << stem + QString::number(i);
    return out;
}

std::vector<FieldMap> vectorsMap() {
    return sameNames(QStringList{"N"} + pointPairs() + QStringList{"View", kDirection});
}

std::vector<FieldMap> gruzMap() { return sameNames({"N", "P", "Massa", "F", "Prim"}); }

// Param9 gets the candidates {"Param9", "Na"}, while Param4, which has no older name, gets only
// {"Param4"}. The current name stands first because DataCopy takes the first candidate the source
// has.
std::vector<FieldMap> modeMap() {
    static const QHash<int, QString> older = {{9, "Na"},   {11, "Irg"}, {1, "Qop"},  {20, "Tm"},
                                              {21, "Tcv"}, {22, "Tcn"}, {23, "Tvl"}, {24, "Tvp"},
                                              {10, "Np"},  {3, "Top"},  {2, "Pop"}};
    std::vector<FieldMap> out = {{"N", {"N"}}};
    for (int i = 1; i <= 26; ++i) {
        const QString param = QStringLiteral("Param%1").arg(i);
        QStringList from = {param};
        if (older.contains(i)) from << older.value(i);
        out.push_back({param, from});
    }
    out.push_back({"Time", {"Time"}});
    out.push_back({"Mode", {"Mode"}});
    return out;
}

std::vector<FieldMap> chuvMap() {
    std::vector<FieldMap> out = sameNames(QStringList{"N", "P"} + pointPairs());
    // With no source column listed, the Status of the source is not consulted: each copied row
    // gets kManualStatus.
    out.push_back({"Status", {}, kManualStatus});
    out.push_back({kDirection, {kDirection}});
    return out;
}

std::vector<FieldMap> pointScalarMap() {
    std::vector<FieldMap> out = {{"N", {"N"}}};
    for (int i = 1; i <= 8; ++i)
        out.push_back({QStringLiteral("P%1").arg(i),
                       {QStringLiteral("P%1").arg(i), QStringLiteral("A%1").arg(i)}});
    out.push_back({kDirection, {kDirection}});
    return out;
}

DataCopy::DataCopy(MergeSource& src, dao::Database& dst, const QString& table,
                   const std::vector<FieldMap>& fields, bool manualOnly, bool frontToBack) {
    const ColumnSet have(src, table);
    // Returning here leaves select_ null, which makes copy() do nothing for this table.
    if (have.empty() || !have.has("Key") || (manualOnly && !have.has("Status"))) return;
    QStringList selected, targets;
    for (const FieldMap& f : fields) {
        const auto it = std::find_if(f.from.begin(), f.from.end(),
                                     [&](const QString& c) { return have.has(c); });
        if (it != f.from.end()) {
            from_.push_back(static_cast<int>(selected.size()));
            selected << *it;
        } else if (f.fixed.isValid() || f.target == kDirection) {
            // -1 sends addRow() to fixed_ instead of the query. Direction stays among the targets
            // even when the source lacks it; its fixed_ entry is then an invalid variant.
            from_.push_back(-1);
        } else {
            continue;  // the target's default
        }
        fixed_.push_back(f.fixed);
        targets << f.target;
    }
    targets << "Key";
    // Key before Status: copy() passes its parameters in this order.
    QStringList equal = {"Key"};
    if (manualOnly) {
        equal << "Status";
        status_ = kManualStatus;
    }
    select_ = src.rows(table, selected, equal);
    insert_ = std::make_unique<Inserter>(dst, table, targets, kDirectionOne);
    if (frontToBack)
        inOrder_ = manualOnly ? src.rowsInKeyOrder(table, selected, "Key", {"Status"}, {status_})
                              : src.rowsInKeyOrder(table, selected, "Key", {}, {});
    keyAt_ = static_cast<int>(selected.size());
}

void DataCopy::copy(const QVariant& sourceKey, qint64 newKey) {
    if (!select_) return;
    // Jobs come in key order: the table read front to back serves them all, unless a
    // job's key is out of that order.
    if (inOrder_ && sourceKey.typeId() == QMetaType::LongLong &&
        sourceKey.toLongLong() > lastKey_) {
        // After jobs 3 and 7, a job with key 5 or a second 7 goes to the query, as the pass cannot
        // turn back to their rows.
        lastKey_ = sourceKey.toLongLong();
        copyInOrder(lastKey_, newKey);
    } else {
        select_->start(status_.isValid() ? dao::Params{sourceKey, status_}
                                         : dao::Params{sourceKey});
        while (select_->next()) addRow(*select_, newKey);
        select_->stop();
    }
    insert_->store();
}

void DataCopy::finish() {
    if (!started_) return;
    const dao::Statement& st = *inOrder_->statement();
    while (more_) {
        passOver(st);
        more_ = inOrder_->next();
    }
}

// Steps the pass beside the rising job keys, leaving it on the first row of a greater key. With
// rows stored as 1, 3, 2 and jobs 1, 2, 3, job 2 stops at row 3 and copies nothing, job 3 takes
// that row, and finish() then meets key 2 in copied_ and throws RunByKey.
void DataCopy::copyInOrder(qint64 key, qint64 newKey) {
    if (!started_) {
        started_ = true;
        more_ = inOrder_->next();
    }
    const dao::Statement& st = *inOrder_->statement();
    while (more_ && compareKey(st.Peek(keyAt_ + 1), key) < 0) {
        passOver(st);
        more_ = inOrder_->next();
    }
    while (more_ && compareKey(st.Peek(keyAt_ + 1), key) == 0) {
        addRow(*inOrder_, newKey);
        more_ = inOrder_->next();
    }
    // Recorded even when no row was found; otherwise a row of this job met later would go
    // unnoticed.
    copied_.insert(key);
}

void DataCopy::passOver(const dao::Statement& st) const {
    const dao::Statement::Stored k = st.Peek(keyAt_ + 1);
    // A key stored as 5.0 counts as 5. Below 9e15 a double holds whole numbers exactly, so the
    // cast loses nothing.
    const bool whole = k.kind == dao::Statement::Stored::Integer ||
                       (k.kind == dao::Statement::Stored::Real && std::trunc(k.real) == k.real &&
                        std::fabs(k.real) < 9e15);
    if (whole &&
        copied_.contains(k.kind == dao::Statement::Stored::Integer ? k.integer
                                                                   : static_cast<qint64>(k.real)))
        throw RunByKey();
}

void DataCopy::addRow(const SourceRows& rows, qint64 newKey) {
    if (insert_->rows() == kBlockRows) insert_->store();
    insert_->addRow();
    const int last = static_cast<int>(from_.size());
    const dao::Statement* raw = rows.statement();
    // The statement's column 0 is the row id, hence the + 1. Without a statement, or when take()
    // returns false, the value goes through a variant.
    for (int i = 0; i < last; ++i) {
        if (from_[i] < 0)
            insert_->set(i, fixed_[i]);
        else if (!raw || !insert_->take(i, *raw, from_[i] + 1))
            insert_->set(i, rows.value(from_[i]));
    }
    // Key was appended to the targets last, so its position equals the size of from_.
    insert_->setInteger(last, newKey);
}

}  // namespace exchange::merging
