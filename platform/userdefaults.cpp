#include "platform/userdefaults.h"

#include "platform/settingsfile.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDefaults, "twk.defaults")

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    return SettingsFile::instance().value(key);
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
