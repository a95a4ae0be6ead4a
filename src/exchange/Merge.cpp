#include "exchange/Merge.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "dao/Recordset.h"
#include "dao/Statement.h"
#include "exchange/Export.h"
#include "exchange/JetFile.h"
#include "exchange/MergeSource.h"

namespace exchange {

namespace {

const QString kManualStatus = QStringLiteral("Ручной ввод");

// Identifiers go in brackets: several of ours are words of the SQL language.
QString bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

QString bracketedList(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << bracketed(n);
    return out.join(QLatin1Char(','));
}

struct ColumnInfo {
    QString name;
    dao::FieldType type;
    QString defaultSql;  // as the schema writes it; empty when there is none
    int size = 0;        // of a text column; 0 when none is declared
};

// The columns of a table, in order; none when the file has no such table.
std::vector<ColumnInfo> columnsOf(dao::Database& db, const QString& table) {
    dao::Statement st(db,
                      QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?)"));
    st.Reset({table});
    std::vector<ColumnInfo> out;
    while (st.Step())
        out.push_back({st.Value(0).toString(), dao::TypeFromDeclared(st.Value(1).toString()),
                       st.Value(2).toString(), dao::TextSize(st.Value(1).toString())});
    return out;
}

// Column names compare without case, as the engine compares them.
class ColumnSet {
public:
    ColumnSet(MergeSource& src, const QString& table) {
        for (const QString& c : src.columns(table)) names_.insert(c.toUpper());
    }
    bool has(const QString& name) const { return names_.contains(name.toUpper()); }
    bool empty() const { return names_.isEmpty(); }

private:
    QSet<QString> names_;
};

// A source value as the target column stores it; one the column cannot hold counts as
// missing, so the column takes its default.
// A date in one of the engine layer's own stored forms, "yyyy-MM-dd" (midnight) or
// "yyyy-MM-dd HH:mm:ss", read without a detour through the local time zone.
std::optional<QString> canonicalDate(const QString& s) {
    if (s.size() != 10 && !(s.size() == 19 && s[10] == QLatin1Char(' '))) return std::nullopt;
    if (!QDate::fromString(s.left(10), Qt::ISODate).isValid()) return std::nullopt;
    if (s.size() == 10) return s;
    const QTime t = QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) return std::nullopt;
    return t == QTime(0, 0) ? s.left(10) : s;
}

// A source date as the program stores it; empty when it is none.
QString storedDate(const QVariant& raw) {
    if (dao::IsNull(raw)) return {};
    if (raw.typeId() == QMetaType::QString)
        if (const auto c = canonicalDate(raw.toString())) return *c;
    const QVariant d = dao::FromStorage(dao::FieldType::Date, raw);
    if (d.typeId() != QMetaType::QDateTime || !d.toDateTime().isValid()) return {};
    return dao::ToStorage(dao::FieldType::Date, d).toString();
}

QVariant converted(dao::FieldType type, const QVariant& v) {
    if (dao::IsNull(v)) return v;
    // The values of a file of ours are mostly stored as the field stores them already;
    // these take a short road (the same results as the full conversion below).
    const int id = v.typeId();
    if (id == QMetaType::Double) {
        const double d = v.toDouble();
        if (type == dao::FieldType::Double && std::isfinite(d)) return v;
        if (type == dao::FieldType::Single && std::isfinite(d) &&
            std::fabs(d) <= std::numeric_limits<float>::max())
            return QVariant(static_cast<double>(static_cast<float>(d)));
    } else if (id == QMetaType::LongLong) {
        const qint64 n = v.toLongLong();
        if (type == dao::FieldType::Long && n == static_cast<qint32>(n)) return v;
        if (type == dao::FieldType::Byte && n >= 0 && n <= 255) return v;
        if (type == dao::FieldType::Boolean) return QVariant(n != 0 ? 1 : 0);
    } else if (id == QMetaType::QString && type == dao::FieldType::Text) {
        return v;
    } else if (id == QMetaType::QString && type == dao::FieldType::Date) {
        if (const auto c = canonicalDate(v.toString())) return *c;
    }
    try {
        return dao::ToStorage(type, v);
    } catch (const dao::Error&) {
        return {};
    }
}

// A value waiting in a batch of rows: a number or bytes as the source's engine held them,
// or a variant converted for its field.
struct Pending {
    enum Kind : quint8 { Null, Integer, Real, Text, Bytes, Variant } kind = Null;
    qint64 number = 0;
    double fraction = 0;
    QByteArray data;  // the UTF-8 of a text, or the bytes; its room is kept from row to row
    QVariant variant;
    void integer(qint64 n) {
        kind = Integer;
        number = n;
    }
    void real(double d) {
        kind = Real;
        fraction = d;
    }
    // The bytes themselves, or, when they are bound at once, where the source holds them.
    void bytes(Kind k, const void* from, int size, bool borrow = false) {
        kind = k;
        if (borrow) {
            view = from;
            viewSize = size;
            return;
        }
        view = nullptr;
        data.resize(size);
        if (size > 0) std::memcpy(data.data(), from, static_cast<size_t>(size));
    }
    const void* view = nullptr;
    int viewSize = 0;
    void set(QVariant v) {
        kind = Variant;
        variant = std::move(v);
    }
};

// One INSERT into a table of the target, prepared once. A column given Null takes its
// schema default, or `nullAs` where the merge decides one.
class Inserter {
public:
    Inserter(dao::Database& db, const QString& table, const QStringList& columns,
             const QHash<QString, QString>& nullAs = {}) {
        const std::vector<ColumnInfo> info = columnsOf(db, table);
        QStringList values;
        for (const QString& c : columns) {
            const auto it = std::find_if(info.begin(), info.end(), [&](const ColumnInfo& i) {
                return i.name.compare(c, Qt::CaseInsensitive) == 0;
            });
            if (it == info.end())
                throw dao::Error(QStringLiteral("В таблице %1 нет поля %2.").arg(table, c));
            types_.push_back(it->type);
            sizes_.push_back(it->size);
            names_ << what(table, it->name);
            const QString fallback = nullAs.value(c, it->defaultSql);
            values << (fallback.isEmpty() ? QStringLiteral("?") : "COALESCE(?," + fallback + ")");
        }
        head_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                    .arg(bracketed(table), bracketedList(columns));
        tuple_ = QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        insert_ = std::make_unique<dao::Statement>(db, head_ + tuple_);
        db_ = &db;
    }

    // Values in the order of the columns, as read from the source.
    void insert(const std::vector<QVariant>& values) {
        for (size_t i = 0; i < types_.size(); ++i) set(static_cast<int>(i), values[i]);
        insert_->Exec();
    }
    // The same, column by column: every column is set before store().
    // A text longer than the field holds refuses the row, as typing it would.
    void set(int column, const QVariant& value) {
        const auto c = static_cast<size_t>(column);
        const QVariant v = converted(types_[c], value);
        if (sizes_[c] > 0 && v.typeId() == QMetaType::QString && v.toString().size() > sizes_[c])
            throw dao::Error(dao::TooLongMessage(names_[column],
                                                 static_cast<int>(v.toString().size()), sizes_[c]));
        insert_->Bind(column + 1, v);
    }
    // A value as set() would bind it, kept for a batch.
    QVariant prepared(int column, const QVariant& value) const {
        const auto c = static_cast<size_t>(column);
        QVariant v = converted(types_[c], value);
        if (sizes_[c] > 0 && v.typeId() == QMetaType::QString && v.toString().size() > sizes_[c])
            throw dao::Error(dao::TooLongMessage(names_[column],
                                                 static_cast<int>(v.toString().size()), sizes_[c]));
        return v;
    }

    // Column `at` of the current row of `from`, kept as the engine holds it when the field
    // takes it so: what prepared() gives, without a variant between. False when the value
    // needs prepared()'s conversion or checks.
    bool take(int column, const dao::Statement& from, int at, Pending& out,
              bool borrow = false) const {
        const auto c = static_cast<size_t>(column);
        const dao::FieldType type = types_[c];
        const dao::Statement::Stored v = from.Peek(at);
        switch (v.kind) {
            case dao::Statement::Stored::Null:
                out.kind = Pending::Null;
                return true;
            case dao::Statement::Stored::Integer: {
                const qint64 n = v.integer;
                if (type == dao::FieldType::Boolean)
                    out.integer(n != 0 ? 1 : 0);
                else if (type == dao::FieldType::Double)
                    out.real(static_cast<double>(n));
                else if (type == dao::FieldType::Single)
                    out.real(static_cast<double>(static_cast<float>(n)));
                else if ((type == dao::FieldType::Long && n == static_cast<qint32>(n)) ||
                         (type == dao::FieldType::Integer && n == static_cast<qint16>(n)) ||
                         (type == dao::FieldType::Byte && n >= 0 && n <= 255))
                    out.integer(n);
                else
                    return false;
                return true;
            }
            case dao::Statement::Stored::Real:
                if (!std::isfinite(v.real)) return false;
                if (type == dao::FieldType::Single &&
                    std::fabs(v.real) <= std::numeric_limits<float>::max())
                    out.real(static_cast<double>(static_cast<float>(v.real)));
                else if (type == dao::FieldType::Double)
                    out.real(v.real);
                else
                    return false;
                return true;
            case dao::Statement::Stored::Text:
                // UTF-8 takes a byte or more for each character: within the size in bytes
                // is within it in characters.
                if (type != dao::FieldType::Text || (sizes_[c] > 0 && v.bytes > sizes_[c]))
                    return false;
                out.bytes(Pending::Text, v.data, v.bytes, borrow);
                return true;
            case dao::Statement::Stored::Bytes:
                if (type != dao::FieldType::Binary) return false;
                out.bytes(Pending::Bytes, v.data, v.bytes, borrow);
                return true;
        }
        return false;
    }

    // The statement that writes `rows` rows at once.
    dao::Statement& batch(int rows) {
        auto& st = batches_[static_cast<size_t>(rows - 1)];
        if (!st) {
            QStringList tuples;
            for (int r = 0; r < rows; ++r) tuples << tuple_;
            st = std::make_unique<dao::Statement>(*db_, head_ + tuples.join(QLatin1Char(',')));
        }
        return *st;
    }

    static void bind(dao::Statement& st, int index, const Pending& v) {
        switch (v.kind) {
            case Pending::Null:
                st.Bind(index, QVariant());
                break;
            case Pending::Integer:
                st.Bind(index, v.number);
                break;
            case Pending::Real:
                st.Bind(index, v.fraction);
                break;
            case Pending::Text:
                if (v.view)
                    st.BindUtf8(index, static_cast<const char*>(v.view), v.viewSize);
                else
                    st.BindUtf8(index, v.data.constData(), static_cast<int>(v.data.size()));
                break;
            case Pending::Bytes:
                if (v.view)
                    st.BindBytes(index, v.view, v.viewSize);
                else
                    st.BindBytes(index, v.data.constData(), static_cast<int>(v.data.size()));
                break;
            case Pending::Variant:
                st.Bind(index, v.variant);
                break;
        }
    }

    // `rows` rows of values, column after column, in one statement.
    void store(const std::vector<Pending>& values, int rows) {
        dao::Statement& st = batch(rows);
        const auto n = static_cast<int>(types_.size());
        for (int i = 0; i < rows * n; ++i) bind(st, i + 1, values[static_cast<size_t>(i)]);
        st.Exec();
    }
    static constexpr int kBatch = 32;

    void store() { insert_->Exec(); }
    qint64 lastId() const { return insert_->LastInsertId(); }
    void reset() {
        insert_->Reset();
        for (auto& b : batches_)
            if (b) b->Reset();
    }

private:
    // A field as the user knows it, for the message about a text too long for it.
    static QString what(const QString& table, const QString& field) {
        static const QRegularExpression numberedField(QStringLiteral("^(Name|ScaleName)(\\d)$"));
        if (const auto m = numberedField.match(field); m.hasMatch())
            return (m.captured(1) == u"Name" ? QStringLiteral("Название точки %1")
                                             : QStringLiteral("Подпись окружности %1"))
                .arg(m.captured(2));
        if (field == u"Remark") return QStringLiteral("Описание работы");
        if (field == u"Prim") return QStringLiteral("Примечание груза");
        if (field == u"Name")
            return QStringLiteral("Название в справочнике %1").arg(bookTitle(table));
        return QStringLiteral("Поле «%1» таблицы %2").arg(field, table);
    }
    static QString bookTitle(const QString& table);

    std::vector<dao::FieldType> types_;
    std::vector<int> sizes_;
    QStringList names_;
    std::unique_ptr<dao::Statement> insert_;
    dao::Database* db_ = nullptr;
    QString head_, tuple_;  // "INSERT INTO t (…) VALUES " and one row's "(?,…)"
    std::array<std::unique_ptr<dao::Statement>, kBatch> batches_;  // for 1, 2, … rows
};

const std::array<const char16_t*, 4> kBookNames = {u"специалистов", u"станций", u"агрегатов",
                                                   u"типов агрегата"};

QString Inserter::bookTitle(const QString& table) {
    static const QStringList books = {"Men", "Stancia", "Agregat", "Type"};
    const auto i = books.indexOf(table);
    return i < 0 ? table : QString::fromUtf16(kBookNames[static_cast<size_t>(i)]);
}

// A target field and the source columns that may fill it, the current one first; or a
// fixed value.
struct FieldMap {
    QString target;
    QStringList from;
    QVariant fixed = {};
};

const QString kDirection = QStringLiteral("Direction");

QStringList numbered(const QString& stem, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i) out << stem + QString::number(i);
    return out;
}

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

std::vector<FieldMap> vectorsMap() {
    return sameNames(QStringList{"N"} + pointPairs() + QStringList{"View", kDirection});
}

std::vector<FieldMap> gruzMap() { return sameNames({"N", "P", "Massa", "F", "Prim"}); }

// The older regimes table named eleven parameters by letters.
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
    out.push_back({"Status", {}, kManualStatus});
    out.push_back({kDirection, {kDirection}});
    return out;
}

// Velocities and frequency components once stored a point's value in A1…A8.
std::vector<FieldMap> pointScalarMap() {
    std::vector<FieldMap> out = {{"N", {"N"}}};
    for (int i = 1; i <= 8; ++i)
        out.push_back({QStringLiteral("P%1").arg(i),
                       {QStringLiteral("P%1").arg(i), QStringLiteral("A%1").arg(i)}});
    out.push_back({kDirection, {kDirection}});
    return out;
}

// A row without a direction would stay out of sight in every direction's view.
const QHash<QString, QString> kDirectionOne = {{kDirection, QStringLiteral("1")}};

// The rows of one data table of a job, from the source to the target under the new key.
class DataCopy {
public:
    DataCopy(MergeSource& src, dao::Database& dst, const QString& table,
             const std::vector<FieldMap>& fields, bool manualOnly) {
        const ColumnSet have(src, table);
        if (have.empty() || !have.has("Key") || (manualOnly && !have.has("Status"))) return;
        QStringList selected, targets;
        for (const FieldMap& f : fields) {
            const auto it = std::find_if(f.from.begin(), f.from.end(),
                                         [&](const QString& c) { return have.has(c); });
            if (it != f.from.end()) {
                from_.push_back(static_cast<int>(selected.size()));
                selected << *it;
            } else if (f.fixed.isValid() || f.target == kDirection) {
                from_.push_back(-1);
            } else {
                continue;  // the target's default
            }
            fixed_.push_back(f.fixed);
            targets << f.target;
        }
        targets << "Key";
        QStringList equal = {"Key"};
        if (manualOnly) {
            equal << "Status";
            status_ = kManualStatus;
        }
        select_ = src.rows(table, selected, equal);
        insert_ = std::make_unique<Inserter>(dst, table, targets, kDirectionOne);
        inOrder_ = manualOnly ? src.rowsInKeyOrder(table, selected, "Key", {"Status"}, {status_})
                              : src.rowsInKeyOrder(table, selected, "Key", {}, {});
        keyAt_ = static_cast<int>(selected.size());
    }

    void copy(const QVariant& sourceKey, qint64 newKey) {
        if (!select_) return;
        // Jobs come in key order: the table read front to back serves them all, unless a
        // job's key is out of that order.
        if (inOrder_ && sourceKey.typeId() == QMetaType::LongLong &&
            sourceKey.toLongLong() > lastKey_) {
            lastKey_ = sourceKey.toLongLong();
            copyInOrder(lastKey_, newKey);
        } else {
            select_->start(status_.isValid() ? dao::Params{sourceKey, status_}
                                             : dao::Params{sourceKey});
            while (select_->next()) copyRow(*select_, newKey);
            select_->stop();
        }
        flush();
    }

    // No statement on the target may stay half-run when a savepoint is rolled back; the
    // table read in key order keeps its place, in another file.
    void reset() {
        held_ = 0;
        if (select_) select_->stop();
        if (insert_) insert_->reset();
    }

private:
    void copyInOrder(qint64 key, qint64 newKey) {
        if (!started_) {
            started_ = true;
            more_ = inOrder_->next();
        }
        const dao::Statement& st = *inOrder_->statement();
        while (more_ && st.Peek(keyAt_ + 1).integer < key) more_ = inOrder_->next();
        // The count of the job's rows is known from the pass that found the keys in order:
        // each row is bound where it goes as it is read.
        const int count = inOrder_->count(key);
        for (int base = 0; base < count; base += Inserter::kBatch) {
            const int rows = std::min(Inserter::kBatch, count - base);
            dao::Statement& batch = insert_->batch(rows);
            for (int r = 0; r < rows; ++r) {
                if (!more_ || st.Peek(keyAt_ + 1).integer != key)
                    throw dao::Error(QStringLiteral("Файл изменился во время чтения."));
                bindRow(batch, r, st, *inOrder_, newKey);
                more_ = inOrder_->next();
            }
            batch.Exec();
        }
    }

    void bindRow(dao::Statement& batch, int r, const dao::Statement& raw, const SourceRows& rows,
                 qint64 newKey) {
        const int last = static_cast<int>(from_.size());
        const int at = r * (last + 1) + 1;
        if (fixedHeld_.empty()) {
            fixedHeld_.resize(static_cast<size_t>(last));
            for (int i = 0; i < last; ++i)
                if (from_[i] < 0)
                    fixedHeld_[static_cast<size_t>(i)].set(insert_->prepared(i, fixed_[i]));
        }
        for (int i = 0; i < last; ++i) {
            if (from_[i] < 0) {
                Inserter::bind(batch, at + i, fixedHeld_[static_cast<size_t>(i)]);
                continue;
            }
            if (!insert_->take(i, raw, from_[i] + 1, scratch_, true))
                scratch_.set(insert_->prepared(i, rows.value(from_[i])));
            Inserter::bind(batch, at + i, scratch_);
        }
        batch.Bind(at + last, newKey);
    }

    // The rows of a job are written in batches of statements of many rows each.
    void copyRow(const SourceRows& rows, qint64 newKey) {
        const int last = static_cast<int>(from_.size());
        const auto width = static_cast<size_t>(last + 1);
        if (batch_.size() < static_cast<size_t>(Inserter::kBatch) * width)
            batch_.resize(static_cast<size_t>(Inserter::kBatch) * width);
        Pending* row = &batch_[static_cast<size_t>(held_) * width];
        const dao::Statement* raw = rows.statement();
        for (int i = 0; i < last; ++i) {
            if (from_[i] < 0)
                row[i].set(insert_->prepared(i, fixed_[i]));
            else if (!raw || !insert_->take(i, *raw, from_[i] + 1, row[i]))
                row[i].set(insert_->prepared(i, rows.value(from_[i])));
        }
        row[last].integer(newKey);
        if (++held_ == Inserter::kBatch) flush();
    }

    void flush() {
        if (held_ > 0) insert_->store(batch_, held_);
        held_ = 0;
    }

    std::vector<Pending> batch_;      // rows waiting, column after column
    std::vector<Pending> fixedHeld_;  // the fixed values, converted once
    Pending scratch_;
    int held_ = 0;
    std::unique_ptr<SourceRows> select_;
    std::unique_ptr<SourceRows> inOrder_;  // the same rows, the table read front to back
    int keyAt_ = 0;                        // the key's column in inOrder_'s rows
    bool started_ = false, more_ = false;
    qint64 lastKey_ = std::numeric_limits<qint64>::min();
    std::unique_ptr<Inserter> insert_;
    std::vector<int> from_;  // column of the source query per target field, -1 for none
    std::vector<QVariant> fixed_;
    QVariant status_;
};

// The target's code for a code of one of the source's reference books: by name, the
// name added when the target lacks it. A name added for a job that is then undone is
// forgotten with it.
class ReferenceMap {
public:
    ReferenceMap(MergeSource& src, dao::Database& dst, const QString& book,
                 const QStringList& carried = {}) {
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

    // Nothing when the source's book has no named row under that code.
    std::optional<qint64> map(const QVariant& sourceCode) {
        bool ok = false;
        const qint64 code = sourceCode.toLongLong(&ok);
        if (dao::IsNull(sourceCode) || !ok) return std::nullopt;
        if (const auto it = kept_.constFind(code); it != kept_.constEnd()) return *it;
        if (const auto it = pending_.constFind(code); it != pending_.constEnd()) return *it;

        read_->start({code});
        const bool found = read_->next();
        if (found)
            for (size_t i = 0; i < values_.size(); ++i)
                values_[i] = read_->value(static_cast<int>(i));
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

// The header fields a job cannot do without, in the order the job query reads them.
const QStringList kJobHeader = {"Key", "Remark", "Men", "Stancia", "Agregat", "Type", "Date"};

class JobMerge {
public:
    JobMerge(MergeSource& src, dao::Database& dst)
        : books_{
              {{src, dst, "Men"},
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
        row_.resize(columns.size() - 1);
        // Only a job whose codes and date some job of ours has can be a duplicate; the
        // description, compared as the engine compares text, is then asked of the file.
        dao::Statement headers(
            dst, QStringLiteral("SELECT [Men],[Stancia],[Agregat],[Type],[Date] FROM [Config]"));
        while (headers.Step())
            headers_.insert(
                headerKey({headers.Value(0).toLongLong(), headers.Value(1).toLongLong(),
                           headers.Value(2).toLongLong(), headers.Value(3).toLongLong()},
                          headers.Value(4).toString()));
        duplicate_ = std::make_unique<dao::Statement>(
            dst,
            QStringLiteral("SELECT 1 FROM [Config] WHERE [Men]=? AND [Stancia]=? AND [Agregat]=? "
                           "AND [Type]=? AND [Date]=? AND [Remark]=? LIMIT 1"));

        data_.emplace_back(src, dst, "Vectors", vectorsMap(), false);
        data_.emplace_back(src, dst, "Gruz", gruzMap(), false);
        data_.emplace_back(src, dst, "Mode", modeMap(), false);
        data_.emplace_back(src, dst, "Chuv", chuvMap(), true);
        for (const char* t : {"Speed", "LowFreq", "HighFreq"})
            data_.emplace_back(src, dst, QLatin1String(t), pointScalarMap(), false);
    }

    MergeResult run(dao::Database& dst) {
        MergeResult r;
        const EngineSettings settings(dst);
        dao::Database::Transaction all(dst);
        jobs_->start({});
        while (jobs_->next()) {
            ++r.viewed;
            QString why;
            Outcome o = Outcome::Failed;
            {
                dao::Database::Transaction one(dst);
                try {
                    o = mergeOne(&why);
                } catch (const dao::TransactionLost&) {
                    // The engine threw the whole merge away: nothing more may be written.
                    throw;
                } catch (const dao::Error& e) {
                    // A full disk or a failing one is no fault of this job: the next
                    // would meet it too, and the whole merge is given up.
                    if (e.code() == SQLITE_FULL || e.code() == SQLITE_IOERR ||
                        e.code() == SQLITE_NOMEM)
                        throw;
                    // The engine's first line says what went wrong; the SQL after it does not.
                    why = QStringLiteral("«%1»: %2")
                              .arg(remark_, e.message().section(QLatin1Char('\n'), 0, 0));
                }
                // A job stored whole left every statement done; one given up may have
                // left some half-run, which a rollback must not meet.
                if (o == Outcome::Added)
                    one.commit();
                else
                    reset();
            }
            for (ReferenceMap& b : books_) o == Outcome::Added ? b.keep() : b.drop();
            if (o == Outcome::Added) ++r.added;
            if (o == Outcome::Failed && ++r.failed == 1) r.failure = why;
        }
        jobs_->stop();
        all.commit();
        return r;
    }

private:
    enum class Outcome { Added, Duplicate, Failed };

    Outcome mergeOne(QString* why) {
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
                *why =
                    named + QStringLiteral(
                                "работа ссылается на запись справочника %1, которой нет в файле.")
                                .arg(QString::fromUtf16(kBookNames[i]));
                return Outcome::Failed;
            }
            codes[i] = *code;
        }

        // The day alone: a stored date with a time of day is never the same job.
        const QString day = date.left(10);
        if (headers_.contains(headerKey(codes, day))) {
            duplicate_->Reset({codes[0], codes[1], codes[2], codes[3], day, remark});
            const bool duplicate = duplicate_->Step();
            duplicate_->Reset();
            if (duplicate) return Outcome::Duplicate;
        }

        row_[0].set(insertJob_->prepared(0, remark));
        for (int i = 0; i < 4; ++i)
            row_[1 + static_cast<size_t>(i)].integer(codes[static_cast<size_t>(i)]);
        row_[5].set(insertJob_->prepared(5, date));
        const dao::Statement* raw = jobs_->statement();
        for (size_t i = 6; i < row_.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            if (!raw || !insertJob_->take(static_cast<int>(i), *raw, at + 1, row_[i]))
                row_[i].set(insertJob_->prepared(static_cast<int>(i), jobs_->value(at)));
        }
        insertJob_->store(row_, 1);
        const qint64 newKey = insertJob_->lastId();
        headers_.insert(headerKey(codes, date));

        // Rows under key 0 are the forecast's scratch rows, nobody's data.
        bool ok = false;
        if (!dao::IsNull(key) && key.toLongLong(&ok) != 0 && ok)
            for (DataCopy& d : data_) d.copy(key, newKey);
        return Outcome::Added;
    }

    // No statement may stay half-run when a savepoint is rolled back.
    void reset() {
        duplicate_->Reset();
        insertJob_->reset();
        for (ReferenceMap& b : books_) b.reset();
        for (DataCopy& d : data_) d.reset();
    }

    std::array<ReferenceMap, 4> books_;
    std::unique_ptr<SourceRows> jobs_;
    std::unique_ptr<dao::Statement> duplicate_;
    std::unique_ptr<Inserter> insertJob_;
    static QString headerKey(const std::array<qint64, 4>& codes, const QString& date) {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(codes[0])
            .arg(codes[1])
            .arg(codes[2])
            .arg(codes[3])
            .arg(date);
    }

    std::vector<Pending> row_;
    std::vector<DataCopy> data_;
    QSet<QString> headers_;  // codes and stored date of every job of ours, added ones too
    QString remark_;         // of the job being merged, to name it when it fails
};

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool startsWithJournalHeader(const QString& journal) {
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    QFile f(journal);
    return f.open(QIODevice::ReadOnly) && f.read(magic.size()) == magic;
}

// The source's connection, and the private copy it reads when it reads one; the
// copy goes after the connection.
struct SourceHolder {
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<dao::Database> db;
    ~SourceHolder() {
        if (db) db->Close();
    }
};

[[noreturn]] void refuse(const QString& why, const QString& path) {
    throw MergeRefused(why + QStringLiteral("\r\n(") + path + QLatin1Char(')'));
}

void requireColumns(MergeSource& db, const QString& table, const QStringList& columns,
                    const QString& path) {
    const ColumnSet have(db, table);
    if (have.empty())
        refuse(QStringLiteral("В файле нет таблицы %1: это не база данных программы.").arg(table),
               path);
    for (const QString& c : columns)
        if (!have.has(c))
            refuse(QStringLiteral("В таблице %1 файла нет поля %2: это не база данных программы.")
                       .arg(table, c),
                   path);
}

std::shared_ptr<dao::Database> openOwnFormat(const QString& path) {
    // A journal left by a writer that did not finish: the file alone is not what that
    // program last stored, and reading it would need the journal rolled back into it.
    if (startsWithJournalHeader(path + QStringLiteral("-journal")))
        refuse(
            QStringLiteral(
                "Файл не был правильно закрыт другой программой: рядом с ним остался журнал её "
                "незавершённой записи (%1). Откройте и закройте этот файл в программе, которая "
                "с ним работала, или восстановите его из резервной копии, и повторите добавление.")
                .arg(QFileInfo(path).fileName() + QStringLiteral("-journal")),
            path);

    auto holder = std::make_shared<SourceHolder>();
    try {
        QString readFrom = path;
        // Changes the other program kept in its -wal file belong to the file, but reading
        // them in place would leave index files beside it: a private copy is read instead.
        if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
            const QString parent = PrivateTempParent();
            if (parent.isEmpty())
                refuse(
                    QStringLiteral("Нет временной папки, в которой можно прочитать копию файла."),
                    path);
            holder->dir =
                std::make_unique<QTemporaryDir>(parent + QStringLiteral("/korvanta-merge-XXXXXX"));
            readFrom = holder->dir->filePath(QStringLiteral("source.db"));
            if (!holder->dir->isValid() || !QFile::copy(path, readFrom) ||
                !QFile::copy(path + QStringLiteral("-wal"), readFrom + QStringLiteral("-wal")))
                refuse(QStringLiteral("Не удалось сделать временную копию файла для чтения."),
                       path);
            QFile::setPermissions(readFrom, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::setPermissions(readFrom + QStringLiteral("-wal"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            holder->db = dao::Database::Open(readFrom, dao::Database::Mode::ReadWrite);
        } else {
            holder->db = dao::Database::Open(path, dao::Database::Mode::Immutable);
        }
        dao::Statement check(*holder->db, QStringLiteral("PRAGMA quick_check(1)"));
        if (!check.Step() || check.Value(0).toString() != QLatin1String("ok"))
            refuse(QStringLiteral("Файл базы данных повреждён."), path);
    } catch (const MergeRefused&) {
        throw;
    } catch (const dao::Error& e) {
        refuse(QStringLiteral("Базу данных не удаётся прочитать: %1").arg(e.message()), path);
    }
    // The copy read, when there is one, goes with the connection.
    return std::shared_ptr<dao::Database>(holder, holder->db.get());
}

// The tables the merge reads; an old engine's file is read whole before anything is
// written, so a damaged one is refused with nothing merged.
const QStringList kSourceTables = {"Config", "Men",  "Stancia", "Agregat", "Type",    "Vectors",
                                   "Gruz",   "Mode", "Chuv",    "Speed",   "LowFreq", "HighFreq"};

std::unique_ptr<MergeSource> openJetSource(const QString& path) {
    try {
        return MemorySource(ReadJetTables(path, kSourceTables));
    } catch (const dao::Error& e) {
        refuse(e.message(), path);
    }
}

}  // namespace

std::unique_ptr<MergeSource> OpenMergeSource(const QString& path, const QString& ownPath) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        refuse(QStringLiteral("Файл не найден."), path);
    if (sameFile(path, ownPath))
        refuse(QStringLiteral("Это файл базы данных, с которой работает программа: его работы "
                              "уже в списке. Выберите файл другой базы данных."),
               path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Файл не удаётся прочитать: %1").arg(file.errorString()), path);
    const QByteArray head = file.read(32);
    file.close();
    std::unique_ptr<MergeSource> source;
    if (JetKindOf(head) != JetKind::None) {
        source = openJetSource(path);
    } else if (!head.startsWith(QByteArrayLiteral("SQLite format 3"))) {
        refuse(QStringLiteral("Файл не является базой данных программы."), path);
    } else {
        source = DatabaseSource(openOwnFormat(path));
    }
    requireColumns(*source, "Config", kJobHeader, path);
    for (const char* book : {"Men", "Stancia", "Agregat", "Type"})
        requireColumns(*source, QLatin1String(book), {"Code", "Name"}, path);
    return source;
}

MergeResult MergeJobs(MergeSource& source, dao::Database& target) {
    JobMerge merge(source, target);
    return merge.run(target);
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
