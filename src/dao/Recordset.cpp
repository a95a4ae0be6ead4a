// A recordset's life (open, clone, re-query, close), its edits written through to the
// base table, and its fields. The current row is kept in RecordsetPosition.cpp, the
// rows themselves in RowSet.cpp.
#include "dao/Recordset.h"

#include <strings.h>

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <string>

#include "dao/RecordsetSql.h"
#include "dao/RowSet.h"

namespace dao {

using namespace detail;

Recordset::Recordset(std::shared_ptr<Connection> conn, const QString& sql, const Params& params,
                     RecordsetType type)
    : conn_(std::move(conn)), rs_(std::make_shared<RowSet>()) {
    rs_->sql = sql;
    rs_->params = params;
    rs_->type = type;
    try {
        load(*conn_, *rs_, true);
    } catch (const std::exception& e) {
        Raise(e, sql);
    }
    MoveFirst();
}

Recordset::~Recordset() = default;

RecordsetType Recordset::type() const { return rs_ ? rs_->type : RecordsetType::Dynaset; }

std::unique_ptr<Recordset> Recordset::Clone() const {
    requireOpen();
    std::unique_ptr<Recordset> c(new Recordset());
    c->conn_ = conn_;
    c->rs_ = rs_;
    c->layoutSeen_ = rs_->layout;
    c->MoveFirst();
    return c;
}

void Recordset::Requery() {
    requireOpen();
    try {
        if (!requeryChanged(*conn_, *rs_)) load(*conn_, *rs_, false);
    } catch (const std::exception& e) {
        Raise(e, rs_->sql);
    }
    mode_ = EditMode::None;
    hasLastModified_ = false;
    layoutSeen_ = rs_->layout;
    MoveFirst();
}

void Recordset::Close() {
    closed_ = true;
    mode_ = EditMode::None;
}

bool Recordset::isOpen() const { return !closed_ && rs_ && conn_ && conn_->db; }

bool Recordset::updatable() const { return rs_ && rs_->updatable; }

void Recordset::AddNew() {
    requireOpen();
    if (!rs_->updatable) throw Error(QStringLiteral("Набор записей не допускает изменений."));
    SQLite::Database& db = conn_->get();
    engineCall(rs_->sql, [&] { loadTableInfo(db, *rs_); });
    // The defaults are not copied: Value() reads them until a field is set.
    storage_.assign(rs_->cols.size(), QVariant());
    dirty_.assign(rs_->cols.size(), false);
    // The AutoNumber is known as soon as the row is started, as the old engine gave it.
    if (rs_->autoIndex >= 0) engineCall(rs_->sql, [&] {
        qint64 next = 0;
        SQLite::Statement& seq = conn_->prepared(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"));
        seq.bind(1, rs_->baseTable.toStdString());
        if (seq.executeStep()) next = seq.getColumn(0).getInt64();
        seq.reset();
        SQLite::Statement& mx = conn_->prepared("SELECT max(rowid) FROM " + quoteId(rs_->baseTable));
        if (mx.executeStep() && !mx.getColumn(0).isNull()) next = std::max<qint64>(next, mx.getColumn(0).getInt64());
        mx.reset();
        storage_[rs_->autoIndex] = QVariant(next + 1);
        dirty_[rs_->autoIndex] = true;
    });
    mode_ = EditMode::AddNew;
}

void Recordset::Edit() {
    requireCurrent();
    if (!rs_->updatable) throw Error(QStringLiteral("Набор записей не допускает изменений."));
    if (rs_->rows[pos_].v.empty()) fetch(*conn_, *rs_, pos_);
    requireCurrent();
    storage_.assign(rs_->cols.size(), QVariant());
    dirty_.assign(rs_->cols.size(), false);
    mode_ = EditMode::Edit;
}

void Recordset::CancelUpdate() {
    mode_ = EditMode::None;
    dirty_.clear();
}

void Recordset::Update() {
    requireOpen();
    if (mode_ == EditMode::None) throw Error(QStringLiteral("Операция Update без AddNew или Edit."));
    SQLite::Database& db = conn_->get();
    conn_->guardWrite();
    // Which columns are written ('1' each) chooses the statement.
    std::string& mask = mask_;
    mask.assign(rs_->cols.size(), '0');
    int written = 0;
    for (size_t i = 0; i < rs_->cols.size(); ++i)
        if (dirty_[i] && !rs_->cols[i].baseColumn.isEmpty()) {
            mask[i] = '1';
            ++written;
        }
    auto columnList = [&](const QString& suffix) {
        QStringList names;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == '1') names << quoteId(rs_->cols[i].baseColumn) + suffix;
        return names;
    };
    auto bindWritten = [&](SQLite::Statement& st) {
        int k = 0;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == '1') Bind(st, ++k, storage_[i]);
    };
    const QString& table = rs_->quotedTable;
    RowSet& set = *rs_;
    const std::uint64_t before = set.log ? set.log->gen : 0;
    try {
        if (mode_ == EditMode::AddNew) {
            // Rows added one after another write the same columns.
            if (!set.lastInsert || set.lastInsertMask != mask) {
                set.lastInsert = &set.insertSql[mask];
                set.lastInsertMask = mask;
            }
            CachedStatement& w = *set.lastInsert;
            if (w.sql.isEmpty()) {
                const QStringList names = columnList(QString());
                if (names.isEmpty()) {
                    w.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
                } else {
                    QStringList marks;
                    for (int k = 0; k < names.size(); ++k) marks << "?";
                    w.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", "));
                }
            }
            SQLite::Statement& st = w.get(*conn_);
            bindWritten(st);
            st.exec();
            st.reset();
            // The new row is read when somebody reads it: a long run of additions
            // holds only their row ids.
            const qint64 id = db.getLastInsertRowid();
            int at = static_cast<int>(set.rows.size());
            if (set.tableType()) {
                at = positionOf(set, id);
                if (holds(set, at, id)) removeRow(set, at);  // a row id taken over
            } else if (const int hole = positionOf(set, id);
                       holds(set, hole, id) && set.rows[hole].deleted) {
                // The engine gives an emptied table's row ids out again: the place of
                // the row deleted here must not stand for the new row, or it reads as
                // deleted. The hole was counted out of the live rows already.
                set.rows.erase(set.rows.begin() + hole);
                ++set.layout;
                set.index.clear();
                set.indexed = false;
                at = static_cast<int>(set.rows.size());
            }
            if (at == static_cast<int>(set.rows.size())) {
                Row r;
                r.rowid = id;
                r.stamp = newStamp();
                set.rows.push_back(std::move(r));
                ++set.live;
                if (set.indexed) set.index.insert(id, at);
            } else {
                insertRow(set, at, id);
            }
            absorb(set, before);
            lastModifiedId_ = id;
            hasLastModified_ = true;
            // An empty recordset had no current row: the new one is not made current,
            // but the position must not read as past the end of a grown list.
            if (eof_ && bof_) pos_ = -1;
            // A row put before the current one moves it: follow it by its id.
            sync();
        } else {
            requireCurrent();
            Row& r = set.rows[pos_];
            if (written > 0) {
                CachedStatement& w = set.updateSql[mask];
                if (w.sql.isEmpty())
                    w.sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(table, columnList("=?").join(", "));
                SQLite::Statement& st = w.get(*conn_);
                bindWritten(st);
                st.bind(written + 1, static_cast<int64_t>(r.rowid));
                st.exec();
                st.reset();
            }
            // A row whose values were dropped meanwhile is read again when needed.
            if (!r.v.empty())
                for (size_t i = 0; i < mask.size(); ++i)
                    if (dirty_[i]) r.v[i] = FromStorage(rs_->cols[i].type, storage_[i]);
            r.stamp = newStamp();
            absorb(set, before);
            lastModifiedId_ = r.rowid;
            hasLastModified_ = true;
        }
    } catch (const std::exception& e) {
        conn_->changes.announce();
        RaiseWrite(*conn_, e, QString());
    }
    mode_ = EditMode::None;
    dirty_.clear();
    conn_->changes.announce();
}

void Recordset::Delete() {
    requireCurrent();
    if (!rs_->updatable) throw Error(QStringLiteral("Набор записей не допускает изменений."));
    RowSet& set = *rs_;
    const qint64 id = set.rows[pos_].rowid;
    const std::uint64_t before = set.log ? set.log->gen : 0;
    conn_->guardWrite();
    try {
        SQLite::Statement st(conn_->get(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(set.quotedTable).toStdString());
        st.bind(1, static_cast<int64_t>(id));
        st.exec();
    } catch (const std::exception& e) {
        conn_->changes.announce();
        RaiseWrite(*conn_, e, QString());
    }
    if (set.tableType()) {
        // The position stays between the rows around the deleted one.
        removeRow(set, pos_);
        layoutSeen_ = set.layout;
        ghost_ = true;
    } else {
        flagDeleted(set, pos_);
    }
    absorb(set, before);
    mode_ = EditMode::None;
    conn_->changes.announce();
}

int Recordset::FieldCount() const { return rs_ ? static_cast<int>(rs_->cols.size()) : 0; }

QString Recordset::FieldName(int i) const {
    requireOpen();
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    return rs_->cols[i].name;
}

int Recordset::FieldIndex(const QString& name) const {
    if (!rs_) return -1;
    for (size_t i = 0; i < rs_->cols.size(); ++i)
        if (rs_->cols[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < rs_->cols.size(); ++i)
        if (rs_->cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int Recordset::colIndex(const char* name) const {
    if (rs_) {
        // The exact spelling first: it is the common case and much the cheapest.
        const std::vector<std::string>& names = rs_->utf8Names;
        for (size_t i = 0; i < names.size(); ++i)
            if (std::strcmp(names[i].c_str(), name) == 0) return static_cast<int>(i);
        for (size_t i = 0; i < names.size(); ++i)
            if (strcasecmp(names[i].c_str(), name) == 0) return static_cast<int>(i);
    }
    return colIndex(QString::fromUtf8(name));
}

int Recordset::colIndex(const QString& name) const {
    const int i = FieldIndex(name);
    if (i < 0) throw Error(QStringLiteral("Элемент не найден в этой коллекции: %1").arg(name));
    return i;
}

FieldType Recordset::Type(int i) const {
    requireOpen();
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    return rs_->cols[i].type;
}

FieldType Recordset::Type(const QString& name) const { return Type(colIndex(name)); }

QVariant Recordset::Value(int i) const {
    requireOpen();
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    if (mode_ != EditMode::None) {
        if (dirty_[i]) return FromStorage(rs_->cols[i].type, storage_[i]);
        if (mode_ == EditMode::AddNew) return rs_->defaults[i];
    }
    requireCurrent();
    Row& r = rs_->rows[pos_];
    if (r.v.empty()) {
        engineCall(rs_->sql, [&] { fetch(*conn_, *rs_, pos_); });
        requireCurrent();
    }
    return r.v[i];
}

QVariant Recordset::Value(const QString& name) const { return Value(colIndex(name)); }

void Recordset::SetValue(int i, const QVariant& v) {
    requireOpen();
    if (mode_ == EditMode::None) throw Error(QStringLiteral("Операция требует AddNew или Edit."));
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    if (rs_->cols[i].baseColumn.isEmpty())
        throw Error(QStringLiteral("Поле %1 нельзя изменить.").arg(rs_->cols[i].name));
    // Convert now so that a bad value is refused at once and reads back as stored.
    QVariant stored = ToStorage(rs_->cols[i].type, v);
    // The old engine refused a text longer than its field; cutting it would lose
    // what the user typed without a word.
    const Column& c = rs_->cols[i];
    if (c.size > 0 && stored.typeId() == QMetaType::QString) {
        const qsizetype length = stored.toString().size();
        if (length > c.size) throw TextTooLong(c.baseColumn, c.size, static_cast<int>(length));
    }
    storage_[i] = std::move(stored);
    dirty_[i] = true;
}

void Recordset::SetValue(const QString& name, const QVariant& v) { SetValue(colIndex(name), v); }

void Recordset::SetText(const QString& name, const QString& text) {
    const int i = colIndex(name);
    if (text.trimmed().isEmpty() && rs_->cols[i].type != FieldType::Text) SetValue(i, QVariant());
    else SetValue(i, QVariant(text));
}

QString Recordset::sql() const { return rs_ ? rs_->sql : QString(); }

}  // namespace dao
