#pragma once
// Profile values: what the program kept in the registry is kept in QSettings
// under the same section and key names, in the user's configuration folder
// ("Corvin Tablature Composer/CorvinTab.ini" under $XDG_CONFIG_HOME).
#include <QString>

class QSettings;

namespace Profile {
inline constexpr const char* kSection = "SessionProfile";

int GetInt(const QString& section, const QString& key, int fallback);
QString GetString(const QString& section, const QString& key, const QString& fallback = QString());
void WriteInt(const QString& section, const QString& key, int value);
void WriteString(const QString& section, const QString& key, const QString& value);
// Writes everything out now (tests and the close read the file).
void Flush();
QSettings& Settings();
} // namespace Profile
