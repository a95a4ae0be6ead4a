/*
 * Describes a table's columns and brings values into the form a field of a given type stores.
 * Dates already in a stored form, and common numbers and texts, are recognised directly; the rest
 * go through the dao conversions, and what those reject becomes Null. Separate helpers test
 * whether a whole number fits a field type and order a stored key against a job's key.
 */
#include "exchange/MergeValues.h"

#include <QDateTime>
#include <cmath>
#include <limits>
#include <optional>

#include "dao/Recordset.h"

namespace exchange::merging {

QString bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

QString bracketedList(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << bracketed(n);
    return out.join(QLatin1Char(','));
}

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

namespace {

// A date in one of the engine layer's own stored forms, "yyyy-MM-dd" (midnight) or
// "yyyy-MM-dd HH:mm:ss", read without a detour through the local time zone.
std::optional<QString> canonicalDate(const QString& s) {
    // Only the lengths 10 and 19 with a space between date and time qualify; a "T" separator
    // leaves the text to the full conversion.
    if (s.size() != 10 && !(s.size() == 19 && s[10] == QLatin1Char(' '))) return std::nullopt;
    if (!QDate::fromString(s.left(10), Qt::ISODate).isValid()) return std::nullopt;
    if (s.size() == 10) return s;
    const QTime t = QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) return std::nullopt;
    // Midnight is stored as the date alone: "2020-03-01 00:00:00" becomes "2020-03-01".
    return t == QTime(0, 0) ? s.left(10) : s;
}

}  // namespace

// An empty result stands for both Null and a value that cannot be read as a date.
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
        // The range is tested first because casting a double beyond float's range is undefined.
        // The round trip leaves float precision: 0.1 becomes about 0.100000001.
        if (type == dao::FieldType::Single && std::isfinite(d) &&
            std::fabs(d) <= std::numeric_limits<float>::max())
            return QVariant(static_cast<double>(static_cast<float>(d)));
    } else if (id == QMetaType::LongLong) {
        const qint64 n = v.toLongLong();
        // The cast back tests the range: 3000000000 does not survive it and goes on to
        // ToStorage().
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
        // A value the field cannot take becomes Null, so one bad cell does not stop the copy.
        return {};
    }
}

// Tests the range only; that the number has no fraction is the caller's to ensure. Types other
// than these three give false.
bool holdsWhole(dao::FieldType type, double whole) {
    switch (type) {
        case dao::FieldType::Long:
            return whole >= std::numeric_limits<qint32>::min() &&
                   whole <= std::numeric_limits<qint32>::max();
        case dao::FieldType::Integer:
            return whole >= std::numeric_limits<qint16>::min() &&
                   whole <= std::numeric_limits<qint16>::max();
        case dao::FieldType::Byte:
            return whole >= 0 && whole <= 255;
        default:
            return false;
    }
}

// Returns -1, 0 or 1 for a stored key below, equal to or above `key`. A key that is neither
// integer nor real counts as above, so the ordered pass stops at it and does not take it for a
// job's row.
int compareKey(const dao::Statement::Stored& k, qint64 key) {
    switch (k.kind) {
        case dao::Statement::Stored::Integer:
            return k.integer < key ? -1 : k.integer > key;
        case dao::Statement::Stored::Real: {
            const auto d = static_cast<double>(key);
            return k.real < d ? -1 : k.real > d;
        }
        default:
            return 1;
    }
}

}  // namespace exchange::merging
