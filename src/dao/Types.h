#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

namespace dao {

// Declared type of a field, as the old engine named them. Values are read as:
// Byte/Integer/Long -> int, Single/Double -> double, Date -> QDateTime,
// Text -> QString, Boolean -> bool, Binary -> QByteArray; Null -> invalid QVariant.
enum class FieldType { Byte, Integer, Long, Single, Double, Date, Text, Boolean, Binary };

// The old engine's numeric type codes (2 Byte, 3 Integer, 4 Long, 6 Single,
// 7 Double, 8 Date/Time, 10 Text, 1 Boolean, 11 binary).
int TypeCode(FieldType t);
bool IsNumericType(FieldType t);
FieldType TypeFromDeclared(const QString& declared);

// Null is the empty variant; a variant holding an empty string is text, not Null.
inline bool IsNull(const QVariant& v) { return !v.isValid(); }
inline QVariant Null() { return QVariant(); }

// Any failure of the engine layer: the message is fit to be shown to the user. A
// failure of the engine itself carries its result code, and its message is a Russian
// sentence (what is wrong, what to do) followed by the engine's own text.
class Error : public std::runtime_error {
public:
    // `statement`: the SQL text that failed, put after the message.
    explicit Error(const QString& message, int code = 0, const QString& statement = QString())
        : Error(message,
                statement.isEmpty() ? message : message + QStringLiteral("\r\n") + statement,
                code) {}
    const QString& message() const { return msg_; }
    // The message without the SQL text: what a user who cannot act on SQL is shown.
    const QString& withoutStatement() const { return sentence_; }
    // The engine's primary result code (SQLITE_BUSY …); 0 for the layer's own refusals.
    int code() const { return code_; }

private:
    Error(const QString& sentence, const QString& full, int code)
        : std::runtime_error(full.toStdString()), msg_(full), sentence_(sentence), code_(code) {}
    QString msg_;
    QString sentence_;
    int code_ = 0;
};

// The engine gave up the whole transaction by itself (a full disk, a failed write):
// nothing of it was stored. code() is the failure's.
class TransactionLost : public Error {
public:
    using Error::Error;
};

// A text longer than its field holds, refused before anything is written.
class TextTooLong : public Error {
public:
    TextTooLong(const QString& field, int size, int length);
    const QString& field() const { return field_; }
    int size() const { return size_; }
    int length() const { return length_; }

private:
    QString field_;
    int size_;
    int length_;
};

// "1 символ", "2 символа", "5 символов": the count with the word in its Russian form.
QString CharacterCount(int n);
// The refusal of a text too long for its field, `what` naming the field as the user
// knows it ("Столбец «Время»"): "…: текст слишком длинный — 300 символов, а поле вмещает
// 255 символов. Сократите текст."
QString TooLongMessage(const QString& what, int length, int size);

// The declared size of a text column ("TEXT(255)" gives 255); 0 when none is declared.
int TextSize(const QString& declared);

// A write announced to observers of a database (Database::Watch). `row` is the
// engine's row id in `table`; kind All means any row of the table may have changed.
struct Change {
    enum Kind { Added, Edited, Deleted, All };
    QString table;
    qint64 row = 0;
    Kind kind = All;
};
using ChangeObserver = std::function<void(const std::vector<Change>&)>;

// Values bound by position to the '?' placeholders of an SQL text.
using Params = std::vector<QVariant>;

}  // namespace dao
