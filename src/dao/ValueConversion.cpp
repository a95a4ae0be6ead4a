// Values between the form a field is read in and the form the engine stores.
#include "dao/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "dao/Vb.h"

namespace dao {

namespace {

// Midnight is written as the bare date, which storedDate reads back as midnight; any other time
// adds hours, minutes and seconds.
QString dateToText(const QDateTime& dt) {
    if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
    return dt.date().toString(Qt::ISODate) + " " + dt.time().toString("HH:mm:ss");
}

// The caller makes sure that `count` characters exist from `at`. A sign or a blank counts as a
// non-digit, and -1 cannot be confused with a result, which is zero or more.
int digits(QStringView s, qsizetype at, int count) {
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const char16_t c = s[at + k].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored form, "yyyy-MM-dd" with an optional " HH:mm[:ss[.zzz]]" (or "T"
// between): read digit by digit, with no format table and no locale.
std::optional<QDateTime> storedDate(QStringView s) {
    const qsizetype n = s.size();
    // The length is tested first, as the fixed positions after it are read unchecked.
    if (n < 10 || s[4] != u'-' || s[7] != u'-') return std::nullopt;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d)) return std::nullopt;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n > 10) {
        // At least 16 characters guarantee the colon's place and both minute digits, so
        // "2024-03-05 7:30" is refused here and left to the formats of parseDate.
        if ((s[10] != u' ' && s[10] != u'T') || n < 16 || s[13] != u':') return std::nullopt;
        h = digits(s, 11, 2);
        mi = digits(s, 14, 2);
        qsizetype at = 16;
        if (n > at) {
            if (s[at] != u':' || n < at + 3) return std::nullopt;
            sec = digits(s, at + 1, 2);
            at += 3;
            if (n > at) {
                if (s[at] != u'.' || n == at + 1) return std::nullopt;
                // The first digit counts hundreds of milliseconds: ".5" gives 500 and ".1234"
                // gives 100 + 20 + 3. From the fourth digit on the scale is 0, so further digits
                // are checked but add nothing.
                int scale = 100;
                for (qsizetype k = at + 1; k < n; ++k, scale /= 10) {
                    const int dg = digits(s, k, 1);
                    if (dg < 0) return std::nullopt;
                    ms += dg * scale;
                }
            }
        }
        // A -1 from digits is caught here for all three parts at once, and isValid refuses times
        // such as 25:00.
        if (h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec, ms)) return std::nullopt;
    }
    return QDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms));
}

// storedDate gets the text untrimmed, so the usual stored form skips the slower format list. A
// padded " 2024-03-05" fails there, is trimmed and then matches a format.
std::optional<QDateTime> parseDate(const QString& text) {
    if (auto dt = storedDate(text)) return dt;
    const QString s = text.trimmed();
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                                    "dd.MM.yyyy H:mm:ss",  "dd.MM.yyyy H:mm",     "dd.MM.yyyy",
                                    "d.M.yyyy",            "dd.MM.yy"};
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

bool isTextVariant(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// Text goes through vb::ParseNumber, which takes a comma as the decimal sign: "1,5" gives 1.5,
// while "1.5" gives no number.
std::optional<double> asNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int: return v.toInt();
        case QMetaType::LongLong: return static_cast<double>(v.toLongLong());
        case QMetaType::Double: return v.toDouble();
        default: break;
    }
    if (isTextVariant(v)) return vb::ParseNumber(v.toString());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

[[noreturn]] void mismatch() { throw Error(QStringLiteral("Несоответствие типа")); }
[[noreturn]] void overflow() { throw Error(QStringLiteral("Переполнение")); }

// Rounds before comparing with the bounds: for a Byte, 255.4 becomes 255 and fits, 255.6 becomes
// 256 and overflows. NaN has to be refused first, because it would pass both comparisons and reach
// the cast.
qint64 wholeNumber(double d, qint64 lo, qint64 hi) {
    if (!std::isfinite(d)) overflow();
    const double r = vb::RoundHalfEven(d);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) overflow();
    return static_cast<qint64>(r);
}

}  // namespace

// Returns the value in stored form or throws Error when the field cannot hold it. This is the
// strict direction: FromStorage hands back what it cannot read instead of refusing it.
QVariant ToStorage(FieldType t, const QVariant& v) {
    // A Yes/No field has no Null: the old engine stored No.
    if (IsNull(v)) return t == FieldType::Boolean ? QVariant(0) : QVariant();
    switch (t) {
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            const auto d = asNumber(v);
            if (!d) mismatch();
            if (t == FieldType::Byte) return QVariant(wholeNumber(*d, 0, 255));
            if (t == FieldType::Integer) return QVariant(wholeNumber(*d, -32768, 32767));
            return QVariant(wholeNumber(*d, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
        case FieldType::Single: {
            const auto d = asNumber(v);
            if (!d || !std::isfinite(*d)) mismatch();
            if (std::fabs(*d) > std::numeric_limits<float>::max()) overflow();
            // Passing through float drops the digits a Single cannot hold, so 0.1 is stored as
            // about 0.100000001490116.
            return QVariant(static_cast<double>(static_cast<float>(*d)));
        }
        case FieldType::Double: {
            const auto d = asNumber(v);
            if (!d || !std::isfinite(*d)) mismatch();
            return QVariant(*d);
        }
        case FieldType::Date: {
            if (v.typeId() == QMetaType::QDateTime) return dateToText(v.toDateTime());
            if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
            // Text in any accepted form is rewritten in the stored one: "05.03.2024 7:30" becomes
            // "2024-03-05 07:30:00".
            const auto dt = parseDate(v.toString());
            if (!dt) mismatch();
            return dateToText(*dt);
        }
        case FieldType::Boolean: {
            if (v.typeId() == QMetaType::Bool) return QVariant(v.toBool() ? 1 : 0);
            // The words are tried first because asNumber knows none of them. Other text must be a
            // number: "0,5" gives 1, and an unknown word ends in a mismatch.
            if (isTextVariant(v)) {
                const QString s = v.toString().trimmed();
                if (s.compare("True", Qt::CaseInsensitive) == 0 || s.compare("Истина", Qt::CaseInsensitive) == 0 ||
                    s.compare("Да", Qt::CaseInsensitive) == 0)
                    return QVariant(1);
                if (s.compare("False", Qt::CaseInsensitive) == 0 || s.compare("Ложь", Qt::CaseInsensitive) == 0 ||
                    s.compare("Нет", Qt::CaseInsensitive) == 0)
                    return QVariant(0);
            }
            const auto d = asNumber(v);
            if (!d) mismatch();
            return QVariant(*d != 0.0 ? 1 : 0);
        }
        // Numbers, booleans and dates take their text from vb, not from the variant: the double
        // 1.5 becomes "1,5", where toString would give "1.5".
        case FieldType::Text: {
            switch (v.typeId()) {
                case QMetaType::Double: return vb::DoubleText(v.toDouble());
                case QMetaType::Float: return vb::SingleText(v.toFloat());
                case QMetaType::Bool: return vb::BoolText(v.toBool());
                case QMetaType::QDateTime: return vb::DateText(v.toDateTime());
                case QMetaType::QDate: return vb::DateOnlyText(v.toDate());
                default: return v.toString();
            }
        }
        case FieldType::Binary:
            if (v.typeId() != QMetaType::QByteArray) mismatch();
            return v;
    }
    return v;
}

QVariant FromStorage(FieldType t, const QVariant& stored) {
    // Null stays Null for a Boolean too, although ToStorage writes 0 for it.
    if (IsNull(stored)) return QVariant();
    switch (t) {
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            // Statement::Value gives integers as LongLong, so they are converted directly, without
            // a detour through double.
            if (stored.typeId() == QMetaType::LongLong) return QVariant(static_cast<int>(stored.toLongLong()));
            const auto d = asNumber(stored);
            // Text that is no number comes back unchanged, so a caller may meet a string in a
            // numeric field.
            if (!d) return stored;
            return QVariant(static_cast<int>(vb::RoundHalfEven(*d)));
        }
        case FieldType::Single:
        case FieldType::Double: {
            const auto d = asNumber(stored);
            if (!d) return stored;
            return QVariant(*d);
        }
        case FieldType::Date: {
            if (stored.typeId() == QMetaType::QDateTime) return stored;
            const auto dt = parseDate(stored.toString());
            // An unreadable date is returned as it was stored, not as Null, so its content stays
            // visible to the caller.
            return dt ? QVariant(*dt) : stored;
        }
        case FieldType::Boolean: {
            const auto d = asNumber(stored);
            // Any number but zero reads as true, so both 1 and -1 do; a value that is no number
            // reads as false.
            return QVariant(d ? *d != 0.0 : false);
        }
        case FieldType::Text:
            if (stored.typeId() == QMetaType::QString) return stored;
            // A real number held in a text column gets the same comma form that ToStorage writes.
            if (stored.typeId() == QMetaType::Double) return vb::DoubleText(stored.toDouble());
            return QVariant(stored.toString());
        case FieldType::Binary: return stored;
    }
    return stored;
}

}  // namespace dao
