/*
 * Rewrites and inspects SQL text so that a recordset can address, order and search its rows by row
 * id. Two functions add the base table's row id to a query or reduce the query to it, and another
 * judges from the text alone whether a changed row can be placed by its own values. The criterion
 * compiler turns a Find condition into a one-column SELECT, which the caller runs per row or cuts
 * down to a condition on the table.
 */
#include "dao/RecordsetSql.h"

#include <QRegularExpression>

#include "dao/JetSql.h"

namespace dao::detail {

namespace {
const QString kRowidAlias = QStringLiteral("kv_rowid__");
}

QString quoteId(const QString& id) { return "[" + id + "]"; }

// The text must begin with SELECT, whose six letters are replaced. "SELECT Name FROM T" with table
// T becomes a query for [T].rowid and then Name, so the row id is column 0 and the query's own
// columns start at 1.
QString withRowid(const QString& translated, const QString& table) {
    return translated.trimmed().mid(6).prepend(
        QStringLiteral("SELECT %1.rowid AS %2, ").arg(quoteId(table), kRowidAlias));
}

// The query with its column list replaced by the row id: the engine neither reads
// nor sorts the other columns. Empty when the column list cannot be found.
QString keysetOf(const QString& translated, const QString& table) {
    const QString t = translated.trimmed();
    // Only a FROM outside parentheses ends the column list: in "SELECT (SELECT Max(x) FROM U) AS m
    // FROM T" the first one is at depth 1 and is passed over. Quoted and bracketed text is skipped
    // whole, and the letter tests reject names such as DateFrom or FromDate.
    int depth = 0;
    for (int i = 6; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const int e = t.indexOf(close, i + 1);
            if (e < 0) return QString();
            i = e;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'F' || c == u'f') && t.mid(i, 4).compare(u"FROM", Qt::CaseInsensitive) == 0 &&
                   !t[i - 1].isLetterOrNumber() && t[i - 1] != u'_' &&
                   (i + 4 >= t.size() || (!t[i + 4].isLetterOrNumber() && t[i + 4] != u'_'))) {
            // The tail is kept from FROM on, so the WHERE and ORDER BY still pick and order the
            // same rows.
            return QStringLiteral("SELECT %1.rowid AS %2 ").arg(quoteId(table), kRowidAlias) + t.mid(i);
        }
    }
    return QString();
}

namespace {

bool isNumeric(FieldType t) {
    return t == FieldType::Byte || t == FieldType::Integer || t == FieldType::Long || t == FieldType::Single ||
           t == FieldType::Double;
}

}  // namespace

// The column a keyed query is ordered by when a changed row can be placed by its own
// values alone, with the query's condition in `where`; -1 otherwise.
int placeableOrder(const QString& translated, const RowSet& rs, QString& where) {
    static const QRegularExpression word(R"(\b(SELECT|JOIN|UNION|INTERSECT|EXCEPT|GROUP|LIMIT)\b)",
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression source(R"(\bFROM\s+(\[[^\]]+\]|\w+)\s*(WHERE\b|ORDER\b))",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression order(R"(\bORDER\s+BY\s+(?:(?:\[[^\]]+\]|\w+)\.)?\[?(\w+)\]?(\s+ASC)?\s*$)",
                                          QRegularExpression::CaseInsensitiveOption);
    // One plain SELECT is required; a second one, or another listed word, gives -1, even inside a
    // string literal.
    int selects = 0;
    for (auto it = word.globalMatch(translated); it.hasNext();) {
        if (it.next().captured(1).compare(u"SELECT", Qt::CaseInsensitive) != 0) return -1;
        ++selects;
    }
    const QRegularExpressionMatch from = source.match(translated);
    const QRegularExpressionMatch m = order.match(translated);
    if (selects != 1 || !from.hasMatch() || !m.hasMatch()) return -1;
    // "SELECT * FROM Items WHERE Kind=1 ORDER BY Pos" gives the condition "Kind=1" and the order
    // column Pos. Without a WHERE the condition is "1", true for every row. `where` may be filled
    // even when the result is -1.
    if (from.captured(2).compare(u"WHERE", Qt::CaseInsensitive) == 0)
        where = translated.mid(from.capturedEnd(2), m.capturedStart(0) - from.capturedEnd(2)).trimmed();
    else
        where = QStringLiteral("1");
    // A function call could depend on more than the row (the time, another table).
    static const QRegularExpression call(R"(\w\s*\()");
    // The pattern also matches a word before a bracket, as in "Kind IN (1,2)", so such conditions
    // are refused as well.
    if (where.isEmpty() || call.match(where).hasMatch()) return -1;
    for (size_t i = 0; i < rs.cols.size(); ++i)
        if (rs.cols[i].baseColumn.compare(m.captured(1), Qt::CaseInsensitive) == 0 && isNumeric(rs.cols[i].type))
            return static_cast<int>(i);
    return -1;
}

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

}  // namespace

// With `table` given, field names become that table's columns (for a query over
// the table itself) instead of parameters bound per row.
Criterion compileCriterion(const QString& criterion, const std::vector<Column>& cols,
                           const QString& table) {
    auto columnOf = [&](const QString& name) {
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    };
    Criterion c;
    const QString s = jet::Translate(criterion);
    QString out;
    auto fieldRef = [&](int col) {
        if (!table.isEmpty()) {
            const QString ref = table + "." + quoteId(cols[col].baseColumn);
            return cols[col].type == FieldType::Text ? "(" + ref + " COLLATE NOCASE)" : ref;
        }
        const QString p = QStringLiteral(":f%1").arg(col);
        bool seen = false;
        for (auto& f : c.fields)
            if (f.second == col) seen = true;
        // A field used twice shares one parameter: with Qty as column 2, "Qty>1 AND Qty<5" refers
        // to :f2 twice but lists it once.
        if (!seen) c.fields.push_back({p, col});
        return cols[col].type == FieldType::Text ? "(" + p + " COLLATE NOCASE)" : p;
    };
    for (int i = 0; i < s.size();) {
        const QChar ch = s[i];
        if (ch == '\'') {
            int j = i + 1;
            while (j < s.size()) {
                if (s[j] == '\'') {
                    // A doubled quote is part of the literal. Literals are copied whole, so a ? or
                    // a field name inside one is left alone.
                    if (j + 1 < s.size() && s[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += s.mid(i, j + 1 - i);
            i = j + 1;
        } else if (ch == '?') {
            // Placeholders are numbered from :p0 in reading order, which is the order of the
            // caller's params.
            out += QStringLiteral(":p%1").arg(c.userParams++);
            ++i;
        } else if (ch == '[' || isIdentStart(ch)) {
            // Possibly qualified: Table.Field or [Table].[Field]
            int j = i;
            QString last;
            while (j < s.size()) {
                if (s[j] == '[') {
                    const int e = s.indexOf(']', j);
                    if (e < 0) break;
                    last = s.mid(j + 1, e - j - 1);
                    j = e + 1;
                } else if (isIdentStart(s[j])) {
                    int e = j;
                    while (e < s.size() && isIdentChar(s[e])) ++e;
                    last = s.mid(j, e - j);
                    j = e;
                } else {
                    break;
                }
                if (j < s.size() && s[j] == '.' && j + 1 < s.size() && (s[j + 1] == '[' || isIdentStart(s[j + 1])))
                    ++j;
                else
                    break;
            }
            // Only the last part of a qualified name is looked up. Keywords, unknown names and
            // names followed by a bracket are copied unchanged.
            const int col = columnOf(last);
            const bool call = j < s.size() && s[j] == '(';
            if (col >= 0 && !call) out += fieldRef(col);
            else out += s.mid(i, j - i);
            i = j;
        } else if (ch.isDigit()) {
            // A number is taken with the letters that follow, so the e5 of 1e5 is not read as a
            // name.
            int j = i;
            while (j < s.size() && (isIdentChar(s[j]) || s[j] == '.')) ++j;
            out += s.mid(i, j - i);
            i = j;
        } else {
            out += ch;
            ++i;
        }
    }
    // findInTable cuts off exactly the seven characters of "SELECT " and relies on the
    // parentheses, so this form must stay.
    c.sql = "SELECT (" + out + ")";
    return c;
}

}  // namespace dao::detail
