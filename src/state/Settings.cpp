/*
 * Keeps the program's settings as texts in one per-user INI file and converts them on the way in
 * and out. Typed readers go through GetSetting and fall back to the caller's default when the text
 * does not convert; typed writers turn the value into text and go through SaveSetting. All of them
 * share the one QSettings object behind store(), so a saved value is visible to the next read
 * before Sync writes the file.
 */
#include "state/Settings.h"

#include <QSettings>

#include "dao/Vb.h"

namespace settings {

namespace {

QSettings& store() {
    // One object for the run: QSettings caches, and the path is fixed at first use.
    static QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Корванта"),
                       QStringLiteral("Корванта"));
    return s;
}

// The part before the slash becomes the INI group, so one key name can stand in several sections.
QString path(const QString& section, const QString& key) { return section + "/" + key; }

}  // namespace

QString GetSetting(const QString& section, const QString& key, const QString& def) {
    // An invalid variant means the key is absent; a key stored with empty text still counts as
    // present and does not give the default.
    const QVariant v = store().value(path(section, key));
    return v.isValid() ? v.toString() : def;
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    store().setValue(path(section, key), value);
}

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

bool ParseBool(const QString& text, bool def) {
    const QString t = text.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
    // Numbers follow the zero rule: "-1" and "1" give true, "0" gives false.
    if (const auto n = vb::ParseNumber(t)) return *n != 0.0;
    return def;
}

bool GetBool(const QString& section, const QString& key, bool def) {
    // The default serves twice: as text for a missing key, and directly for a text that does not
    // parse.
    return ParseBool(GetSetting(section, key, BoolText(def)), def);
}

int GetLong(const QString& section, const QString& key, int def) {
    const auto n = vb::ParseNumber(GetSetting(section, key, QString::number(def)));
    if (!n) return def;
    try {
        return vb::CLng(*n);
    } catch (const vb::Overflow&) {
        // A number too large for CLng is treated like unreadable text.
        return def;
    }
}

float GetSingle(const QString& section, const QString& key, float def) {
    QString text = GetSetting(section, key, QString());
    if (text.isEmpty()) return def;
    // The text is tried as it stands first; only then is a single point swapped, so "0.5" is read
    // again as "0,5".
    auto n = vb::ParseNumber(text);
    // A decimal point written by another locale's copy is read leniently.
    if (!n && text.count('.') == 1 && !text.contains(',')) n = vb::ParseNumber(text.replace('.', ','));
    return n ? static_cast<float>(*n) : def;
}

int GetRange(const QString& section, const QString& key, int def, int lo, int hi) {
    const int v = GetLong(section, key, def);
    // A value outside the limits is not clamped: with limits 1 to 8 and default 3, a stored 9
    // gives 3. The default itself is not checked.
    return v < lo || v > hi ? def : v;
}

void SaveBool(const QString& section, const QString& key, bool value) {
    SaveSetting(section, key, BoolText(value));
}

void SaveLong(const QString& section, const QString& key, int value) {
    SaveSetting(section, key, QString::number(value));
}

void SaveSingle(const QString& section, const QString& key, float value) {
    SaveSetting(section, key, vb::SingleText(value));
}

void Sync() { store().sync(); }

}  // namespace settings

namespace settings {
void Clear() {
    // The sync follows at once so that the file is emptied too, not just the cached values.
    store().clear();
    store().sync();
}
}  // namespace settings
