/*
 * Reads and writes the stored login record: the account, the date and the auto-login flag through
 * UserDefaults, and the password through CredentialStore. Ages are measured against the Clock.
 * Dates are written as ISO text with an offset and read back through dateFromValue.
 */
#include "account/loginrecord.h"

#include "platform/clock.h"
#include "platform/credentialstore.h"
#include "platform/userdefaults.h"

#include <limits>

namespace LoginRecord {

QString account()
{
    return UserDefaults::standard().stringForKey(AccountKey);
}

QString password()
{
    return CredentialStore::shared().password(PasswordKey);
}

QDateTime lastTime()
{
    return dateFromValue(UserDefaults::standard().objectForKey(LastTimeKey));
}

bool canAutoLogin()
{
    return UserDefaults::standard().boolForKey(AutoLoginKey);
}

qint64 secondsSince(const QDateTime &date)
{
    // An invalid date yields the largest qint64, so any comparison with MaximumAgeSeconds treats
    // it as too old. The division then truncates: 1999 ms gives 1.
    if (!date.isValid())
        return std::numeric_limits<qint64>::max();
    // Whole seconds, the fraction cut off.
    return date.msecsTo(Clock::current().now()) / 1000;
}

qint64 secondsSinceLastLogin()
{
    return secondsSince(lastTime());
}

bool saveLogin(const QString &accountText, const QString &passwordText)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(accountText, AccountKey);
    CredentialStore::shared().setPassword(PasswordKey, passwordText);
    defaults.setObject(dateText(Clock::current().now()), LastTimeKey);
    defaults.setBool(true, AutoLoginKey);
    // The result reflects the settings file alone.
    return defaults.synchronize();
}

bool saveLastTime()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(dateText(Clock::current().now()), LastTimeKey);
    return defaults.synchronize();
}

void setPassword(const QString &passwordText)
{
    CredentialStore::shared().setPassword(PasswordKey, passwordText);
}

void removePassword()
{
    CredentialStore::shared().removePassword(PasswordKey);
}

bool clearForLogout()
{
    removePassword();
    UserDefaults &defaults = UserDefaults::standard();
    defaults.removeObjectForKey(LastTimeKey);
    defaults.setBool(false, AutoLoginKey);
    return defaults.synchronize();
}

QString dateText(const QDateTime &date)
{
    // Converting to a fixed offset equal to the date's own keeps the same instant, and the text
    // ends with that offset, such as "+08:00".
    return date.toOffsetFromUtc(date.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QDateTime dateFromValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // Text that does not parse gives an invalid date, which secondsSince counts as very old.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

} // namespace LoginRecord
