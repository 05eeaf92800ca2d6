/*
 * Reads a key from the settings file first and, only when the file lacks it, from the in-memory
 * registered defaults. Writes and removals go to the settings file alone. synchronize flushes the
 * file and logs its path when the write fails. The mutex guards only the registered map.
 */
#include "platform/userdefaults.h"

#include "platform/logging.h"
#include "platform/settingsfile.h"

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    SettingsFile &file = SettingsFile::instance();
    if (file.contains(key))
        return file.value(key);
    // A key missing from both places gives an invalid QVariant, so stringForKey returns an empty
    // string, boolForKey false and doubleForKey 0.
    QMutexLocker lock(&m_registeredMutex);
    return m_registered.value(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return objectForKey(key).toString();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return objectForKey(key).toBool();
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

void UserDefaults::setObject(const QVariant &value, const QString &forKey)
{
    SettingsFile::instance().setValue(forKey, value);
}

void UserDefaults::setBool(bool value, const QString &forKey)
{
    SettingsFile::instance().setValue(forKey, value);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    SettingsFile::instance().remove(key);
}

bool UserDefaults::synchronize()
{
    const bool ok = SettingsFile::instance().sync();
    if (!ok)
        qCWarning(lcDefaults) << "could not write" << SettingsFile::instance().path();
    return ok;
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_registeredMutex);
    // Registrations merge: a key registered again replaces its earlier value, and keys not named
    // stay as they were.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}
