#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The one settings file of the application (an INI file under the XDG config folder) that
// the user defaults and the configuration share. Thread-safe.
class SettingsFile final
{
public:
    static SettingsFile &instance();

    // Points the store at another file (tests use a temporary folder). Loads it at once.
    void setPath(const QString &path);
    QString path() const;

    QVariant value(const QString &key, const QVariant &defaultValue = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes pending changes; false when the file could not be written.
    bool sync();

    static QString defaultPath();

private:
    SettingsFile();
    void openLocked(const QString &path);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
