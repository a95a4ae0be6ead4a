#pragma once

#include <QString>
#include <optional>

struct sqlite3;

namespace dao::jet {

// Rewrites the old engine's SQL dialect as SQLite reads it: "DELETE * FROM",
// #m/d/yyyy# date literals, True/False, ISNULL(x). String literals are left as they are.
QString Translate(const QString& sql);

// The old engine's Like: * any run, ? one character, # one digit, [abc], [!abc],
// [a-z]; case-insensitive for Cyrillic and Latin alike. A malformed pattern (an
// unclosed "[") matches nothing.
bool Like(const QString& text, const QString& pattern);

// The pattern that Like matches to `text` alone: its wildcard characters bracketed.
QString LikeLiteral(const QString& text);
// The text a pattern made by LikeLiteral stands for; nullopt for a pattern with a
// wildcard in it.
std::optional<QString> LiteralOfLike(const QString& pattern);

// Case-insensitive Russian comparison used for text columns (the NOCASE collation).
int CompareText(const QString& a, const QString& b);

// Registers on a connection: the NOCASE collation above, like() with the old
// wildcards, and the helper functions Translate relies on.
void RegisterFunctions(sqlite3* db);

}  // namespace dao::jet
