/*
 * Wraps one INI-format QSettings behind a process-wide instance. Every read and write takes the
 * mutex; the constructor opens the default path, and setPath flushes the current file before
 * swapping in another.
 */
#include "platform/settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

SettingsFile &SettingsFile::instance()
{
    static SettingsFile file;
    return file;
}

SettingsFile::SettingsFile()
{
    openLocked(defaultPath());
}

QString SettingsFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/twk-client.ini");
}

void SettingsFile::openLocked(const QString &path)
{
    // The folder is made first so that a later sync can write the file. Replacing the pointer
    // destroys the previous QSettings.
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

void SettingsFile::setPath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // Pending changes go to the old file before it is replaced.
    m_settings->sync();
    openLocked(path);
}

QString SettingsFile::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

QVariant SettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key, defaultValue);
}

bool SettingsFile::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
}

void SettingsFile::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
}

bool SettingsFile::sync()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    // The status is read after the flush, so a failed write shows up here as false.
    return m_settings->status() == QSettings::NoError;
}
