/*
 * Keeps the program's settings in one INI file, through a single QSettings object opened on first
 * use and shared by every call.
 */
#include "framework/ui/Profile.h"

#include <QSettings>

namespace Profile {

QSettings& Settings()
{
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Corvin Tablature Composer", "CorvinTab");
    return settings;
}

namespace {
QString Key(const QString& section, const QString& key)
{
    return section + '/' + key;
}
} // namespace

int GetInt(const QString& section, const QString& key, int fallback)
{
    bool ok = false;
    // A missing key and a stored text such as "12x" both leave ok false and give the fallback.
    const int v = Settings().value(Key(section, key)).toInt(&ok);
    return ok ? v : fallback;
}

QString GetString(const QString& section, const QString& key, const QString& fallback)
{
    // Only a missing key gives the fallback; a stored empty text is returned as it is.
    const QVariant v = Settings().value(Key(section, key));
    return v.isValid() ? v.toString() : fallback;
}

void WriteInt(const QString& section, const QString& key, int value)
{
    Settings().setValue(Key(section, key), value);
}

void WriteString(const QString& section, const QString& key, const QString& value)
{
    Settings().setValue(Key(section, key), value);
}

void Flush()
{
    Settings().sync();
}

} // namespace Profile
