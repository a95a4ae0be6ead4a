#include "dao/JetSql.h"

#include <sqlite3.h>

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <cstring>
#include <optional>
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

// One step of a pattern; every step but `*` takes exactly one character.
struct LikeStep {
    enum Kind { Star, Any, Digit, Class, Char } kind;
    QChar ch;    // Char: the folded letter
    int at = 0;  // Class: where its "[" stands in the pattern
};

// The steps of a pattern, runs of `*` as one; empty when a "[" is never closed.
std::optional<std::vector<LikeStep>> likeSteps(const QString& p) {
    std::vector<LikeStep> steps;
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == '*') {
            if (steps.empty() || steps.back().kind != LikeStep::Star) steps.push_back({LikeStep::Star, {}, 0});
        } else if (c == '?') {
            steps.push_back({LikeStep::Any, {}, 0});
        } else if (c == '#') {
            steps.push_back({LikeStep::Digit, {}, 0});
        } else if (c == '[') {
            bool unused = false;
            const int next = matchClass(p, i, QChar(' '), &unused);
            if (next < 0) return std::nullopt;
            steps.push_back({LikeStep::Class, {}, i});
            i = next - 1;
        } else {
            steps.push_back({LikeStep::Char, fold(c), 0});
        }
    }
    return steps;
}

bool takes(const LikeStep& s, const QString& pattern, QChar c) {
    switch (s.kind) {
        case LikeStep::Any: return true;
        case LikeStep::Digit: return c.isDigit();
        case LikeStep::Class: {
            bool ok = false;
            matchClass(pattern, s.at, c, &ok);
            return ok;
        }
        case LikeStep::Char: return s.ch == fold(c);
        case LikeStep::Star: break;
    }
    return false;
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
    // "*", the list's filter for "all", matches any text: no conversion for it.
    const unsigned char* pattern = sqlite3_value_text(argv[0]);
    if (pattern && sqlite3_value_bytes(argv[0]) == 1 && pattern[0] == '*') {
        sqlite3_result_int(ctx, 1);
        return;
    }
    sqlite3_result_int(ctx, Like(argText(argv[1]), argText(argv[0])) ? 1 : 0);
}

void isNullFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

int collate(void*, int la, const void* a, int lb, const void* b) {
    // A sort by name compares equal names most of the time.
    if (la == lb && std::memcmp(a, b, static_cast<std::size_t>(la)) == 0) return 0;
    return CompareText(QString::fromUtf8(static_cast<const char*>(a), la),
                       QString::fromUtf8(static_cast<const char*>(b), lb));
}

}  // namespace

namespace {

QString translate(const QString& sql) {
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

}  // namespace

QString Translate(const QString& sql) {
    // The calculations run the same few texts at every edit; translating is a scan with
    // patterns, a lookup is not.
    thread_local QHash<QString, QString> done;
    const auto it = done.constFind(sql);
    if (it != done.cend()) return *it;
    if (done.size() >= 1024) done.clear();
    return *done.insert(sql, translate(sql));
}

bool Like(const QString& text, const QString& pattern) {
    const auto steps = likeSteps(pattern);
    if (!steps) return false;
    // Every step but `*` takes one character, so on a mismatch only the last `*` need
    // take one character more: time in proportion to text times pattern at worst.
    const int n = static_cast<int>(text.size());
    const int m = static_cast<int>(steps->size());
    int ti = 0, k = 0, star = -1, starText = 0;
    while (ti < n) {
        if (k < m && (*steps)[k].kind == LikeStep::Star) {
            star = k++;
            starText = ti;
        } else if (k < m && takes((*steps)[k], pattern, text[ti])) {
            ++k;
            ++ti;
        } else if (star >= 0) {
            k = star + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (k < m && (*steps)[k].kind == LikeStep::Star) ++k;
    return k == m;
}

QString LikeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == '[' || c == ']' || c == '#' || c == '?' || c == '*') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QString> LiteralOfLike(const QString& pattern) {
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '[') {
            if (i + 2 >= pattern.size() || pattern[i + 2] != ']' || pattern[i + 1] == '!')
                return std::nullopt;
            out += pattern[i + 1];
            i += 2;
        } else if (c == '*' || c == '?' || c == '#') {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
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
