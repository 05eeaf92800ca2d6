#pragma once

#include <QDateTime>
#include <QString>

// The stored login record that lets the next start log in by itself. "account", "lastTime" and
// the auto-login flag "MVClientWethearCanAutoLogin" are user defaults; the password ("passWord")
// lives in the CredentialStore, never in the settings file.
namespace LoginRecord {

inline const QString AccountKey = QStringLiteral("account");
inline const QString PasswordKey = QStringLiteral("passWord");
inline const QString LastTimeKey = QStringLiteral("lastTime");
inline const QString AutoLoginKey = QStringLiteral("MVClientWethearCanAutoLogin");

// A stored login older than this (in whole seconds) is not used.
constexpr qint64 MaximumAgeSeconds = 604799;

QString account();
QString password();
QDateTime lastTime();
bool canAutoLogin();

// Whole seconds from the date to now on the Clock; an invalid date counts as very old.
qint64 secondsSince(const QDateTime &date);
// The same from "lastTime"; a missing or unreadable "lastTime" counts as very old.
qint64 secondsSinceLastLogin();

// After a login by the form or the registration: the account, the password as typed, now, and
// the auto-login flag. False when the settings file could not be written.
bool saveLogin(const QString &account, const QString &password);
// After the stored-credential login: the date only.
bool saveLastTime();
// The password change keeps the new password.
void setPassword(const QString &password);
// The forced logout: the password goes, the rest stays.
void removePassword();
// The logout from the settings: the password and the date go, the flag is cleared.
bool clearForLogout();

// Date values in the settings file: ISO 8601 with milliseconds and the offset.
QString dateText(const QDateTime &date);
QDateTime dateFromValue(const QVariant &value);

} // namespace LoginRecord
