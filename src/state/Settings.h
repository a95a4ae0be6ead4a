#pragma once

// The per-user settings store under the application name "Корванта": sections
// Config, Position, RecentFile and Filter, every value a text. Booleans are
// "True"/"False", decimals carry a comma. A value that does not read as its type
// gives the default.

#include <QString>

namespace settings {

inline const QString kConfig = QStringLiteral("Config");
inline const QString kPosition = QStringLiteral("Position");
inline const QString kRecentFile = QStringLiteral("RecentFile");
inline const QString kFilter = QStringLiteral("Filter");

QString GetSetting(const QString& section, const QString& key, const QString& def = QString());
void SaveSetting(const QString& section, const QString& key, const QString& value);

bool GetBool(const QString& section, const QString& key, bool def);
int GetLong(const QString& section, const QString& key, int def);
float GetSingle(const QString& section, const QString& key, float def);
// A whole number within lo..hi, else the default.
int GetRange(const QString& section, const QString& key, int def, int lo, int hi);

void SaveBool(const QString& section, const QString& key, bool value);
void SaveLong(const QString& section, const QString& key, int value);
void SaveSingle(const QString& section, const QString& key, float value);

// Text forms shared with the rest of the program.
QString BoolText(bool v);
// The old runtime's text-to-Boolean conversion: "True"/"False" (any case), or a number.
bool ParseBool(const QString& text, bool def);

// Writes everything out now (the store otherwise writes when the program ends).
void Sync();

}  // namespace settings

namespace settings {
// Empties the whole store (tests start from a first run with it).
void Clear();
}  // namespace settings
