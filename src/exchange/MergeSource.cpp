/*
 * Serves table rows to the merge through one interface, either from an SQLite database or from
 * tables held in memory. The SQLite side turns each request into a query ordered by row id. The
 * memory side resolves column names to positions, narrows the rows through a hash index on the
 * first equality column and tests the remaining columns row by row. Both hand rows out in stored
 * order: start() sets the values to match, and value() is meaningful only after next() has
 * returned true. Only the SQLite side offers the single pass over a table and the raw statement.
 */
#include "exchange/MergeSource.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <map>

#include "dao/Statement.h"

namespace exchange {

namespace {

QString bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

class StatementRows : public SourceRows {
public:
    StatementRows(dao::Database& db, const QString& sql) : st_(db, sql) {}
    void start(const dao::Params& equal) override { st_.Reset(equal); }
    bool next() override { return st_.Step(); }
    // The row id leads every query, so that one without columns is still valid SQL.
    QVariant value(int column) const override { return st_.Value(column + 1); }
    void stop() override { st_.Reset(); }
    const dao::Statement* statement() const override { return &st_; }

private:
    mutable dao::Statement st_;
};

class SqliteSource : public MergeSource {
public:
    explicit SqliteSource(std::shared_ptr<dao::Database> db) : db_(std::move(db)) {}

    // The table name is bound as a value, so it takes no brackets. An unknown table yields no rows
    // and therefore an empty list.
    QStringList columns(const QString& table) override {
        dao::Statement st(*db_, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        st.Reset({table});
        QStringList out;
        while (st.Step()) out << st.Value(0).toString();
        return out;
    }

    // For table Gruz, columns N and P and equality on Key this gives "SELECT rowid,[N],[P] FROM
    // [Gruz] WHERE [Key]=? ORDER BY rowid". The values come later, through start(), in the order
    // of `equal`.
    std::unique_ptr<SourceRows> rows(const QString& table, const QStringList& columns,
                                     const QStringList& equal) override {
        QStringList selected = {QStringLiteral("rowid")};
        for (const QString& c : columns) selected << bracketed(c);
        QString sql = QStringLiteral("SELECT %1 FROM %2")
                          .arg(selected.join(QLatin1Char(',')), bracketed(table));
        QStringList where;
        for (const QString& c : equal) where << bracketed(c) + QStringLiteral("=?");
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        return std::make_unique<StatementRows>(*db_, sql + QStringLiteral(" ORDER BY rowid"));
    }

    // The order is that of the row ids, not a sort by key: the caller has to notice when keys do
    // not rise. The key is selected last, so with two asked columns it is column 3 of the
    // statement, after the row id.
    std::unique_ptr<SourceRows> rowsInKeyOrder(const QString& table, const QStringList& columns,
                                               const QString& key, const QStringList& equal,
                                               const dao::Params& values) override {
        QStringList where = {bracketed(key) + QStringLiteral(" IS NOT NULL")};
        for (const QString& c : equal) where << bracketed(c) + QStringLiteral("=?");
        const QString filter = where.join(QStringLiteral(" AND "));
        QStringList selected = {QStringLiteral("rowid")};
        for (const QString& c : columns) selected << bracketed(c);
        selected << bracketed(key);
        auto rows = std::make_unique<StatementRows>(
            *db_, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid")
                      .arg(selected.join(QLatin1Char(',')), bracketed(table), filter));
        // Already started here, so the caller goes straight to next(); IS NOT NULL takes no
        // parameter, and `values` answers `equal` one for one.
        rows->start(values);
        return rows;
    }

    void close() override { db_->Close(); }

private:
    std::shared_ptr<dao::Database> db_;
};

// A value as the engine compares it for equality.
QString comparable(const QVariant& v) {
    // Null must not be matched through this empty string, so callers test for Null themselves.
    if (dao::IsNull(v)) return {};
    // The leading letter keeps kinds apart: integer 5 and real 5.0 both become "n5", while the
    // text "5" becomes "t5". Seventeen digits are enough to tell any two different doubles apart.
    switch (v.typeId()) {
        case QMetaType::QString:
            return QLatin1Char('t') + v.toString().toCaseFolded();
        case QMetaType::QByteArray:
            return QLatin1Char('b') + QString::fromLatin1(v.toByteArray().toHex());
        case QMetaType::QDateTime:
            return QLatin1Char('d') + v.toDateTime().toString(Qt::ISODate);
        default: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            return ok ? QLatin1Char('n') + QString::number(d, 'g', 17)
                      : QLatin1Char('t') + v.toString().toCaseFolded();
        }
    }
}

int indexOf(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

struct HeldTable {
    MemoryTable table;
    // Rows by the value of one column, made when rows are first asked for by it.
    QHash<int, QHash<QString, std::vector<size_t>>> index;

    // The first request for a column walks the whole table once; later ones are hash lookups. Row
    // numbers are added in ascending order, which keeps the stored order within each list. The
    // index is not refreshed, so the table must not change after the first call.
    const std::vector<size_t>& rowsWhere(int column, const QVariant& value) {
        auto it = index.find(column);
        if (it == index.end()) {
            QHash<QString, std::vector<size_t>> made;
            for (size_t r = 0; r < table.rowCount(); ++r) {
                const QVariant v = table.value(r, column);
                if (!dao::IsNull(v)) made[comparable(v)].push_back(r);
            }
            it = index.insert(column, std::move(made));
        }
        // Static, because HeldRows keeps a pointer to the returned list after the call ends.
        static const std::vector<size_t> none;
        if (dao::IsNull(value)) return none;
        const auto found = it->constFind(comparable(value));
        return found == it->constEnd() ? none : *found;
    }
};

// One pass over a held table. With equality on Key and Status, the index supplies the rows of the
// key and matches() checks Status on each; with no equality columns, candidates_ is null and all
// rows are walked. start() needs a value for each equality column.
class HeldRows : public SourceRows {
public:
    HeldRows(HeldTable& t, std::vector<int> columns, std::vector<int> equal)
        : t_(t), columns_(std::move(columns)), equal_(std::move(equal)) {}

    void start(const dao::Params& equal) override {
        params_.clear();
        for (const QVariant& v : equal) params_ << comparable(v);
        nulls_ = std::any_of(equal.begin(), equal.end(),
                             [](const QVariant& v) { return dao::IsNull(v); });
        candidates_ = equal_.empty() ? nullptr : &t_.rowsWhere(equal_[0], equal[0]);
        // next() increments before it reads, so -1 makes the first row number 0.
        at_ = -1;
    }

    bool next() override {
        const size_t count = candidates_ ? candidates_->size() : t_.table.rowCount();
        if (nulls_) return false;  // Null equals nothing
        while (++at_ < static_cast<qsizetype>(count)) {
            row_ =
                candidates_ ? (*candidates_)[static_cast<size_t>(at_)] : static_cast<size_t>(at_);
            if (matches()) return true;
        }
        return false;
    }

    QVariant value(int column) const override {
        return t_.table.value(row_, columns_[static_cast<size_t>(column)]);
    }

private:
    bool matches() const {
        // Starts at 1 because the index has already matched column 0 of equal_.
        for (size_t i = 1; i < equal_.size(); ++i) {
            const QVariant v = t_.table.value(row_, equal_[i]);
            if (dao::IsNull(v) || comparable(v) != params_[static_cast<qsizetype>(i)]) return false;
        }
        return true;
    }

    // A reference, so the source that owns the table must outlive these rows.
    HeldTable& t_;
    std::vector<int> columns_, equal_;
    QStringList params_;
    bool nulls_ = false;
    const std::vector<size_t>* candidates_ = nullptr;
    qsizetype at_ = -1;
    size_t row_ = 0;
};

class HeldSource : public MergeSource {
public:
    // Names are folded so that lookup ignores case; of two tables whose names differ only in case,
    // the later replaces the earlier. The key is taken before the table is moved from.
    explicit HeldSource(std::vector<MemoryTable> tables) {
        for (MemoryTable& t : tables) {
            const QString key = t.name.toCaseFolded();
            tables_[key] = std::make_unique<HeldTable>();
            tables_[key]->table = std::move(t);
        }
    }

    QStringList columns(const QString& table) override {
        HeldTable* t = find(table);
        return t ? t->table.columns : QStringList();
    }

    // Unlike columns(), which answers an unknown table with an empty list, this throws, as it does
    // for an unknown column.
    std::unique_ptr<SourceRows> rows(const QString& table, const QStringList& columns,
                                     const QStringList& equal) override {
        HeldTable* t = find(table);
        if (!t) throw dao::Error(QStringLiteral("В файле нет таблицы %1.").arg(table));
        return std::make_unique<HeldRows>(*t, positions(*t, columns), positions(*t, equal));
    }

private:
    HeldTable* find(const QString& table) {
        const auto it = tables_.find(table.toCaseFolded());
        return it == tables_.end() ? nullptr : it->second.get();
    }

    // For table columns N, P, Key the names {"key", "n"} give {2, 0}, so callers' order and case
    // need not follow the table's.
    static std::vector<int> positions(const HeldTable& t, const QStringList& names) {
        std::vector<int> out;
        for (const QString& n : names) {
            const int i = indexOf(t.table.columns, n);
            if (i < 0)
                throw dao::Error(
                    QStringLiteral("В таблице %1 файла нет поля %2.").arg(t.table.name, n));
            out.push_back(i);
        }
        return out;
    }

    std::map<QString, std::unique_ptr<HeldTable>> tables_;
};

}  // namespace

// Rows are laid end to end without separators, so each must hold exactly one value per column: a
// short one would shift all the cells after it.
MemoryTable::MemoryTable(QString n, QStringList c, std::vector<dao::FieldType> t,
                         const std::vector<std::vector<QVariant>>& rows)
    : name(std::move(n)), columns(std::move(c)), types(std::move(t)) {
    for (const auto& r : rows)
        for (const QVariant& v : r) append(v);
}

std::vector<QVariant> MemoryTable::row(size_t r) const {
    std::vector<QVariant> out;
    for (int c = 0; c < columns.size(); ++c) out.push_back(value(r, c));
    return out;
}

// An invalid variant, 64-bit integers, doubles and booleans fit in the cell itself. Other types, a
// 32-bit int included, are kept as variants in others_.
void MemoryTable::append(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            return appendNull();
        case QMetaType::LongLong:
            return appendInteger(v.toLongLong());
        case QMetaType::Double:
            return appendReal(v.toDouble());
        case QMetaType::Bool:
            return appendBool(v.toBool());
        default:
            // The cell takes the size of others_ before the push, which is the index the value is
            // about to get.
            cells_.push_back({Cell::Other, {.other = others_.size()}});
            others_.push_back(v);
    }
}

std::unique_ptr<MergeSource> DatabaseSource(std::shared_ptr<dao::Database> db) {
    return std::make_unique<SqliteSource>(std::move(db));
}

// The tables are moved in, so the cells are not copied. This source inherits the null
// rowsInKeyOrder(), and its jobs are therefore read by key.
std::unique_ptr<MergeSource> MemorySource(std::vector<MemoryTable> tables) {
    return std::make_unique<HeldSource>(std::move(tables));
}

}  // namespace exchange
