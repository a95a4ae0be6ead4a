#include "dao/JetSql.h"

#include <sqlite3.h>

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <vector>

namespace dao::jet {

namespace {

// Splits SQL into code and the parts that must stay untouched ('...' literals,
// [identifiers]); "..." literals of the old dialect become '...'.
struct Segment {
    QString text;
    bool code;
};

std::vector<Segment> split(const QString& sql) {
    std::vector<Segment> out;
    QString code;
    auto flush = [&] {
        if (!code.isEmpty()) out.push_back({code, true});
        code.clear();
    };
    for (int i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            flush();
            QString lit;
            int j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        lit += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                lit += sql[j];
            }
            lit.replace("'", "''");
            out.push_back({"'" + lit + "'", false});
            i = j + 1;
        } else if (c == '[') {
            flush();
            const int j = sql.indexOf(']', i);
            const int end = j < 0 ? sql.size() : j + 1;
            out.push_back({sql.mid(i, end - i), false});
            i = end;
        } else {
            code += c;
            ++i;
        }
    }
    flush();
    return out;
}

QString translateCode(QString s) {
    static const QRegularExpression deleteStar(R"(\bDELETE\s+\*\s+FROM\b)",
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dateLit(
        R"(#\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*#)");
    static const QRegularExpression trueWord(R"(\bTrue\b)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression falseWord(R"(\bFalse\b)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression isNull(R"(\bISNULL\s*\()", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression amp(R"(\s&\s)");

    s.replace(deleteStar, "DELETE FROM");
    QRegularExpressionMatch m;
    int from = 0;
    while ((m = dateLit.match(s, from)).hasMatch()) {
        QString iso = QStringLiteral("'%1-%2-%3")
                          .arg(m.captured(3))
                          .arg(m.captured(1).toInt(), 2, 10, QChar('0'))
                          .arg(m.captured(2).toInt(), 2, 10, QChar('0'));
        if (!m.captured(4).isEmpty()) {
            const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(),
                      se = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
            if (h || mi || se)
                iso += QStringLiteral(" %1:%2:%3")
                           .arg(h, 2, 10, QChar('0'))
                           .arg(mi, 2, 10, QChar('0'))
                           .arg(se, 2, 10, QChar('0'));
        }
        iso += "'";
        s.replace(m.capturedStart(), m.capturedLength(), iso);
        from = m.capturedStart() + iso.size();
    }
    s.replace(trueWord, "1");
    s.replace(falseWord, "0");
    s.replace(isNull, "jet_isnull(");
    s.replace(amp, " || ");
    return s;
}

QCollator& collator() {
    static QCollator c = [] {
        QCollator k(QLocale(QLocale::Russian, QLocale::Russia));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setNumericMode(false);
        k.setIgnorePunctuation(false);
        return k;
    }();
    return c;
}

// Folds case for Like; ё keeps its own letter as in the comparison.
inline QChar fold(QChar c) { return c.toCaseFolded(); }

// Matches one bracket class at p[pi] == '['; returns the index after ']' or -1 when
// the class is not closed.
int matchClass(const QString& p, int pi, QChar c, bool* matched) {
    int i = pi + 1;
    bool negate = false;
    if (i < p.size() && p[i] == '!') {
        negate = true;
        ++i;
    }
    bool any = false;
    bool first = true;
    for (; i < p.size(); ++i) {
        if (p[i] == ']' && !first) break;
        first = false;
        QChar lo = fold(p[i]);
        if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
            QChar hi = fold(p[i + 2]);
            if (fold(c) >= lo && fold(c) <= hi) any = true;
            i += 2;
        } else if (fold(c) == lo) {
            any = true;
        }
    }
    if (i >= p.size()) return -1;
    *matched = negate ? !any : any;
    return i + 1;
}

bool likeAt(const QString& t, int ti, const QString& p, int pi, bool* malformed) {
    while (pi < p.size()) {
        const QChar pc = p[pi];
        if (pc == '*') {
            while (pi < p.size() && p[pi] == '*') ++pi;
            if (pi == p.size()) return true;
            for (int k = ti; k <= t.size(); ++k)
                if (likeAt(t, k, p, pi, malformed)) return true;
            return false;
        }
        if (ti >= t.size()) return false;
        if (pc == '?') {
            ++ti;
            ++pi;
        } else if (pc == '#') {
            if (!t[ti].isDigit()) return false;
            ++ti;
            ++pi;
        } else if (pc == '[') {
            bool ok = false;
            const int next = matchClass(p, pi, t[ti], &ok);
            if (next < 0) {
                *malformed = true;
                return false;
            }
            if (!ok) return false;
            ++ti;
            pi = next;
        } else {
            if (fold(pc) != fold(t[ti])) return false;
            ++ti;
            ++pi;
        }
    }
    return ti == t.size();
}

QString argText(sqlite3_value* v) {
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(s, sqlite3_value_bytes(v));
}

void likeFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite calls like(pattern, text) for "text LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, Like(argText(argv[1]), argText(argv[0])) ? 1 : 0);
}

void isNullFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

int collate(void*, int la, const void* a, int lb, const void* b) {
    return CompareText(QString::fromUtf8(static_cast<const char*>(a), la),
                       QString::fromUtf8(static_cast<const char*>(b), lb));
}

}  // namespace

QString Translate(const QString& sql) {
    static const QRegularExpression ddl(R"(^\s*(CREATE|ALTER|DROP)\b)", QRegularExpression::CaseInsensitiveOption);
    // The old engine compared text without case everywhere, also literal with
    // literal; a literal carries the collation so that SQLite does the same. Table
    // definitions take their literals bare.
    const bool tagLiterals = !ddl.match(sql).hasMatch();
    QString out;
    for (const Segment& s : split(sql)) {
        if (s.code) out += translateCode(s.text);
        else if (tagLiterals && s.text.startsWith('\'')) out += s.text + QStringLiteral(" COLLATE NOCASE");
        else out += s.text;
    }
    return out;
}

bool Like(const QString& text, const QString& pattern) {
    bool malformed = false;
    const bool r = likeAt(text, 0, pattern, 0, &malformed);
    if (malformed) return false;
    // A pattern whose bracket is unclosed matches nothing, wherever the scan stopped.
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '[') continue;
        bool dummy;
        const int next = matchClass(pattern, i, QChar(' '), &dummy);
        if (next < 0) return false;
        i = next - 1;
    }
    return r;
}

int CompareText(const QString& a, const QString& b) {
    const int r = collator().compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void RegisterFunctions(sqlite3* db) {
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, collate);
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunc,
                            nullptr, nullptr);
    sqlite3_create_function(db, "jet_isnull", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            isNullFunc, nullptr, nullptr);
}

}  // namespace dao::jet
