#pragma once

#include <QString>
#include <QVariant>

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

private:
    UserDefaults() = default;
};
