/*
 * Maps declared column types to field types and their numeric codes, reads a text column's size
 * out of its declaration, and words the Russian refusal for a text longer than its field. TextSize
 * relies on TypeFromDeclared so that only text declarations yield a size, and TextTooLong builds
 * its message through TooLongMessage, which words both counts with CharacterCount. No state is
 * kept between calls.
 */
#include "dao/Types.h"

#include <QRegularExpression>

namespace dao {

int TypeCode(FieldType t) {
    switch (t) {
        case FieldType::Boolean: return 1;
        case FieldType::Byte: return 2;
        case FieldType::Integer: return 3;
        case FieldType::Long: return 4;
        case FieldType::Single: return 6;
        case FieldType::Double: return 7;
        case FieldType::Date: return 8;
        case FieldType::Text: return 10;
        case FieldType::Binary: return 11;
    }
    return 10;
}

bool IsNumericType(FieldType t) {
    switch (t) {
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Single:
        case FieldType::Double: return true;
        default: return false;
    }
}

// Compares the whole name, upper-cased and cut at the first parenthesis: "decimal(10,2)" becomes
// "DECIMAL" and gives Double. An empty or unlisted name ends as Text.
FieldType TypeFromDeclared(const QString& declared) {
    QString d = declared.trimmed().toUpper();
    const int paren = d.indexOf('(');
    if (paren >= 0) d = d.left(paren).trimmed();
    if (d == "BYTE" || d == "TINYINT") return FieldType::Byte;
    if (d == "SHORT" || d == "SMALLINT" || d == "INTEGER2") return FieldType::Integer;
    if (d == "LONG" || d == "INTEGER" || d == "INT" || d == "COUNTER" || d == "BIGINT")
        return FieldType::Long;
    if (d == "SINGLE" || d == "REAL" || d == "FLOAT4") return FieldType::Single;
    if (d == "DOUBLE" || d == "FLOAT" || d == "NUMERIC" || d == "DECIMAL" || d == "CURRENCY")
        return FieldType::Double;
    if (d == "DATETIME" || d == "DATE" || d == "TIME" || d == "TIMESTAMP") return FieldType::Date;
    if (d == "BOOLEAN" || d == "BIT" || d == "YESNO" || d == "LOGICAL") return FieldType::Boolean;
    if (d == "LONGBINARY" || d == "BLOB" || d == "OLEOBJECT" || d == "BINARY" || d == "IMAGE")
        return FieldType::Binary;
    return FieldType::Text;
}

int TextSize(const QString& declared) {
    const QString d = declared.trimmed();
    const int open = d.indexOf('('), close = d.indexOf(')');
    // The type test keeps a precision from passing for a size: "DECIMAL(10)" gives 0.
    if (open < 0 || close < open || TypeFromDeclared(d) != FieldType::Text) return 0;
    bool ok = false;
    const int n = d.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString CharacterCount(int n) {
    const int tens = n % 100, ones = n % 10;
    const char16_t* word = u"символов";
    // 11 to 14 keep the plural whatever their last digit: 111 stays "символов", while 121 has tens
    // 21 and ones 1 and takes "символ".
    if (tens < 11 || tens > 14) {
        if (ones == 1)
            word = u"символ";
        else if (ones >= 2 && ones <= 4)
            word = u"символа";
    }
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf16(word));
}

QString TooLongMessage(const QString& what, int length, int size) {
    // One arg call fills all three places at once, so a "%2" inside a field's name is left as
    // text.
    return QStringLiteral("%1: текст слишком длинный — %2, а поле вмещает %3. Сократите текст.")
        .arg(what, CharacterCount(length), CharacterCount(size));
}

TextTooLong::TextTooLong(const QString& field, int size, int length)
    : Error(TooLongMessage(QStringLiteral("Поле «%1»").arg(field), length, size)),
      field_(field),
      size_(size),
      length_(length) {}

}  // namespace dao
