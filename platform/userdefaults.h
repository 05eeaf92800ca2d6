#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The phone's user defaults: plain values by key in the settings file.
// Never holds a password (see CredentialStore).
class UserDefaults final
{
public:
    static UserDefaults &standard();

    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;

    void setObject(const QVariant &value, const QString &forKey);
    void setBool(bool value, const QString &forKey);
    void removeObjectForKey(const QString &key);
    // Writes pending changes to disk; false when that failed.
    bool synchronize();

    // The registration domain: values kept in memory for this run only, which answer a key
    // that the settings file does not hold. Never written to disk.
    void registerDefaults(const QVariantMap &defaults);

private:
    UserDefaults() = default;

    mutable QMutex m_registeredMutex;
    QVariantMap m_registered;
};
