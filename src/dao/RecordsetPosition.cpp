// The current row of a recordset (Move*, EOF and BOF, positions), Find*, and the
// marks that name rows without moving the recordset.
#include "dao/Recordset.h"

#include <QSet>

#include "dao/RecordsetSql.h"
#include "dao/RowSet.h"

namespace dao {

using namespace detail;

// Catching up comes first because the layout number is compared afterwards. Clones share the rows,
// so each recordset notices a new layout on its own next call and moves its own position then.
void Recordset::sync() const {
    if (closed_ || !rs_) return;
    if (!rs_->current() && conn_ && conn_->db) engineCall(rs_->sql, [&] { catchUp(*conn_, *rs_); });
    if (layoutSeen_ != rs_->layout) relocate();
}

// Finds the row again by its id after the shared rows were rearranged. BOF and EOF need no id, and
// both flags together mean there was no row to stand on. curId_ is kept when the row is gone, so a
// later layout that holds it again ends the ghost state.
void Recordset::relocate() const {
    layoutSeen_ = rs_->layout;
    const int n = static_cast<int>(rs_->rows.size());
    if (bof_ && eof_) return;
    if (bof_) {
        pos_ = -1;
        return;
    }
    if (eof_) {
        pos_ = n;
        return;
    }
    const int i = positionOf(*rs_, curId_);
    if (holds(*rs_, i, curId_)) {
        pos_ = i;
        ghost_ = false;
        return;
    }
    // The row is gone: a table-type set stands where it was, before the row that
    // followed it; a re-queried dynaset before its first row.
    ghost_ = true;
    pos_ = rs_->tableType() ? i : 0;
}

// Also takes the -1 that nextLive gives when it finds nothing: BOF and EOF are then set together,
// the state of a set without live rows. curId_ is recorded so that relocate can find the row
// later.
void Recordset::place(int i) const {
    const int n = static_cast<int>(rs_->rows.size());
    ghost_ = false;
    if (i < 0 || i >= n) {
        pos_ = -1;
        bof_ = eof_ = true;
        return;
    }
    pos_ = i;
    bof_ = eof_ = false;
    curId_ = rs_->rows[i].rowid;
}

void Recordset::requireOpen() const {
    if (closed_ || !rs_) throw Error(QStringLiteral("Набор записей закрыт."));
    sync();
}

void Recordset::requireCurrent() const {
    requireOpen();
    if (bof_ || eof_ || pos_ < 0 || pos_ >= static_cast<int>(rs_->rows.size()))
        throw Error(QStringLiteral("Нет текущей записи."));
    if (ghost_ || rs_->rows[pos_].deleted) throw Error(QStringLiteral("Запись удалена."));
}

int Recordset::nextLive(int from, int step) const {
    const int n = static_cast<int>(rs_->rows.size());
    for (int i = from; i >= 0 && i < n; i += step)
        if (!rs_->rows[i].deleted) return i;
    return -1;
}

void Recordset::MoveFirst() {
    requireOpen();
    place(nextLive(0, 1));
}

void Recordset::MoveLast() {
    requireOpen();
    place(nextLive(static_cast<int>(rs_->rows.size()) - 1, -1));
}

void Recordset::MoveNext() {
    requireOpen();
    if (eof_) return;
    // From a row deleted under us, the next row is the one that followed it.
    const int i = nextLive(bof_ ? 0 : ghost_ ? pos_ : pos_ + 1, 1);
    // place is not used here because it would set both flags; walking off the end sets EOF alone,
    // so MovePrevious can still go back.
    if (i < 0) {
        pos_ = static_cast<int>(rs_->rows.size());
        bof_ = false;
        eof_ = true;
        ghost_ = false;
    } else {
        place(i);
    }
}

void Recordset::MovePrevious() {
    requireOpen();
    if (bof_) return;
    // A ghost needs no case of its own: pos_ is the row after the deleted one, so pos_ - 1 is the
    // one before it.
    const int i = nextLive(eof_ ? static_cast<int>(rs_->rows.size()) - 1 : pos_ - 1, -1);
    if (i < 0) {
        pos_ = -1;
        eof_ = false;
        bof_ = true;
        ghost_ = false;
    } else {
        place(i);
    }
}

bool Recordset::Eof() const {
    sync();
    // A ghost whose deleted row was the last has pos_ equal to the size while eof_ is still false;
    // that counts as EOF too.
    return eof_ || (rs_ && pos_ >= static_cast<int>(rs_->rows.size()));
}

bool Recordset::Bof() const {
    sync();
    return bof_;
}

int Recordset::RecordCount() const {
    requireOpen();
    return rs_->live;
}

// Turns an index into the shared rows into a place among the live ones by counting the live rows
// before it. With rows live, deleted, live, index 2 gives 1. When no row is marked deleted the two
// numbers are equal and the count is skipped.
int Recordset::livePosition(int index) const {
    if (rs_->live == static_cast<int>(rs_->rows.size())) return index;
    int k = 0;
    for (int i = 0; i < index; ++i)
        if (!rs_->rows[i].deleted) ++k;
    return k;
}

int Recordset::AbsolutePosition() const {
    sync();
    if (!rs_ || bof_ || eof_ || ghost_ || pos_ < 0) return -1;
    return livePosition(pos_);
}

void Recordset::SetAbsolutePosition(int p) {
    requireOpen();
    const int n = static_cast<int>(rs_->rows.size());
    if (p >= 0 && rs_->live == n && p < n) {
        place(p);
        return;
    }
    // Counts live rows up to p: with rows live, deleted, live and p = 1, k is 1 on reaching index
    // 2, which is placed. A negative p, or one past the live rows, matches nothing and ends in the
    // error.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (rs_->rows[i].deleted) continue;
        if (k++ == p) {
            place(i);
            return;
        }
    }
    throw Error(QStringLiteral("Неверная позиция записи."));
}

int Recordset::LastModified() const {
    sync();
    if (!hasLastModified_ || !rs_) return -1;
    const int i = positionOf(*rs_, lastModifiedId_);
    if (!holds(*rs_, i, lastModifiedId_) || rs_->rows[i].deleted) return -1;
    return livePosition(i);
}

// Does the work of the four Find calls; start and step give the first index and the direction.
// place runs only on a hit. When the search throws, noMatch_ keeps its earlier value, since the
// assignment is not reached.
void Recordset::find(const QString& criterion, const Params& params, int start, int step) {
    requireOpen();
    try {
        const int at = rs_->keyed && rs_->live > kChunk ? findInTable(criterion, params, start, step)
                                                        : findInRows(criterion, params, start, step);
        noMatch_ = at < 0;
        if (at >= 0) place(at);
    } catch (const std::exception& e) {
        Raise(e, criterion);
    }
}

// Row by row over the values read: for small sets.
int Recordset::findInRows(const QString& criterion, const Params& params, int start, int step) const {
    const Criterion c = compileCriterion(criterion, rs_->cols);
    // The criterion is a SELECT without a table, prepared once and run for each row with that
    // row's values bound. The caller's parameters are bound once, since a reset keeps bindings;
    // surplus ones are ignored and missing ones stay NULL.
    SQLite::Statement st(conn_->get(), c.sql.toStdString());
    for (int k = 0; k < c.userParams && k < static_cast<int>(params.size()); ++k)
        Bind(st, st.getIndex(QStringLiteral(":p%1").arg(k).toUtf8().constData()), params[k]);
    std::vector<int> index;
    for (const auto& f : c.fields) index.push_back(st.getIndex(f.first.toUtf8().constData()));
    for (int i = start; i >= 0 && i < static_cast<int>(rs_->rows.size()); i += step) {
        if (rs_->rows[i].deleted) continue;
        if (rs_->rows[i].v.empty()) fetch(*conn_, *rs_, i);
        const Row& r = rs_->rows[i];
        if (r.deleted) continue;
        // Values are bound in stored form, so dates compare as ISO text and booleans as 0/1, as
        // they would in the table.
        for (size_t k = 0; k < c.fields.size(); ++k)
            Bind(st, index[k], ToStorage(rs_->cols[c.fields[k].second].type, r.v[c.fields[k].second]));
        bool hit = false;
        if (st.executeStep()) {
            SQLite::Column v = st.getColumn(0);
            hit = !v.isNull() && v.getDouble() != 0.0;
        }
        // SQLite refuses new bindings on a statement that was stepped and not reset.
        st.reset();
        if (hit) return i;
    }
    return -1;
}

// In the table, a chunk of rows at a time in the set's order: nothing is read or
// converted that the search does not reach.
int Recordset::findInTable(const QString& criterion, const Params& params, int start, int step) const {
    const Criterion c = compileCriterion(criterion, rs_->cols, rs_->quotedTable);
    QStringList marks;
    for (int k = 1; k <= kChunk; ++k) marks << QStringLiteral("?%1").arg(k);
    // mid(7) cuts the leading "SELECT " and leaves the criterion in its parentheses, so an OR
    // inside it stays under the AND. The numbered slots come first in the text, so the named
    // parameters get higher numbers and do not collide with the row ids.
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2) AND %3")
                            .arg(rs_->quotedTable, marks.join(","), c.sql.mid(7));
    SQLite::Statement st(conn_->get(), sql.toStdString());
    for (int k = 0; k < c.userParams && k < static_cast<int>(params.size()); ++k)
        Bind(st, st.getIndex(QStringLiteral(":p%1").arg(k).toUtf8().constData()), params[k]);
    const int n = static_cast<int>(rs_->rows.size());
    QSet<qint64> hits;
    {
        // One look at the whole table first: a criterion few rows meet (a key) is
        // answered by the engine at once, and the set's own order does the rest.
        SQLite::Statement probe(conn_->get(), QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIMIT %3")
                                                  .arg(rs_->quotedTable, c.sql.mid(7))
                                                  .arg(kChunk + 1)
                                                  .toStdString());
        for (int k = 0; k < c.userParams && k < static_cast<int>(params.size()); ++k)
            Bind(probe, probe.getIndex(QStringLiteral(":p%1").arg(k).toUtf8().constData()), params[k]);
        while (probe.executeStep()) hits.insert(probe.getColumn(0).getInt64());
        // The limit is one above kChunk, so a count within kChunk proves the hits complete. They
        // may include rows outside this set; the walk looks only at the set's own rows.
        if (hits.size() <= kChunk) {
            for (int i = start; i >= 0 && i < n; i += step)
                if (!rs_->rows[i].deleted && hits.contains(rs_->rows[i].rowid)) return i;
            return -1;
        }
    }
    std::vector<int> chunk;
    for (int i = start; i >= 0 && i < n;) {
        chunk.clear();
        for (; i >= 0 && i < n && static_cast<int>(chunk.size()) < kChunk; i += step)
            if (!rs_->rows[i].deleted) chunk.push_back(i);
        for (int k = 0; k < kChunk; ++k) {
            // Slots beyond a short last chunk are bound to NULL, which equals no row id; otherwise
            // they would keep the ids of the chunk before.
            if (k < static_cast<int>(chunk.size())) st.bind(k + 1, static_cast<int64_t>(rs_->rows[chunk[k]].rowid));
            else st.bind(k + 1);
        }
        hits.clear();
        while (st.executeStep()) hits.insert(st.getColumn(0).getInt64());
        st.reset();
        // The engine returns hits in its own order; walking the chunk finds the first one in the
        // search direction.
        for (int p : chunk)
            if (hits.contains(rs_->rows[p].rowid)) return p;
    }
    return -1;
}

void Recordset::FindFirst(const QString& criterion, const Params& params) { find(criterion, params, 0, 1); }
void Recordset::FindLast(const QString& criterion, const Params& params) {
    // sync comes before the start is worked out, because catching up can change the row count.
    sync();
    find(criterion, params, static_cast<int>(rs_ ? rs_->rows.size() : 0) - 1, -1);
}
void Recordset::FindNext(const QString& criterion, const Params& params) {
    sync();
    find(criterion, params, bof_ ? 0 : ghost_ ? pos_ : pos_ + 1, 1);
}
void Recordset::FindPrevious(const QString& criterion, const Params& params) {
    sync();
    find(criterion, params, eof_ ? static_cast<int>(rs_->rows.size()) - 1 : pos_ - 1, -1);
}

std::vector<RowMark> Recordset::RowMarks() const {
    requireOpen();
    std::vector<RowMark> marks;
    marks.reserve(static_cast<std::size_t>(rs_->live));
    for (const Row& r : rs_->rows)
        if (!r.deleted) marks.push_back({r.rowid, r.stamp});
    return marks;
}

void Recordset::ForEachRow(const std::function<void(const std::vector<QVariant>&)>& row) const {
    requireOpen();
    RowSet& set = *rs_;
    for (std::size_t i = 0; i < set.rows.size(); ++i) {
        if (set.rows[i].deleted) continue;
        if (set.rows[i].v.empty()) {
            engineCall(set.sql, [&] { fetch(*conn_, set, static_cast<int>(i)); });
            if (set.rows[i].deleted) continue;
        }
        row(set.rows[i].v);
    }
}

// The mark's stamp is not compared, so a mark taken earlier still gives the row's present values.
bool Recordset::ReadRow(const RowMark& row, int hint, std::vector<QVariant>& values) const {
    requireOpen();
    RowSet& set = *rs_;
    // Where no row was deleted under the set, a live place is the row's index.
    int i = hint;
    if (!holds(set, i, row.id)) {
        // Without keys the ids are 0 and tell no rows apart, so there is no lookup to fall back
        // on.
        if (!set.keyed) return false;
        i = positionOf(set, row.id);
        if (!holds(set, i, row.id)) return false;
    }
    if (set.rows[i].deleted) return false;
    if (set.rows[i].v.empty()) {
        engineCall(set.sql, [&] { fetch(*conn_, set, i); });
        if (set.rows[i].deleted) return false;
    }
    values = set.rows[i].v;
    return true;
}

RowMark Recordset::CurrentMark() const {
    requireCurrent();
    const Row& r = rs_->rows[pos_];
    return {r.rowid, r.stamp};
}

}  // namespace dao
