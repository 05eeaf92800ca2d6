/*
 * Keeps the login accounts and the pending SMS codes in service.state(). The demo member comes
 * from stubMember, registered members form a JSON list under registeredMembers, and codes sit in
 * an object keyed by purpose and number. QJson containers are values, so every write reads the
 * stored value, changes the copy and inserts it back.
 */
#include "stubaccounts.h"

#include "stubmember.h"
#include "stubservice.h"

#include <QJsonArray>

namespace {

const QString kRegistered = QStringLiteral("registeredMembers");
const QString kSmsCodes = QStringLiteral("smsCodes");

// An empty value matches nothing, so a request without a userid or phone never finds an account.
// The stub's member is checked first, so it shadows a registered account with the same phone.
std::optional<QJsonObject> findAccount(StubService &service, const QString &key, const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    const QJsonObject member = stubMember(service);
    if (member.value(key).toString() == value)
        return member;
    const QJsonArray registered = service.state().value(kRegistered).toArray();
    for (const QJsonValue &account : registered) {
        if (account.toObject().value(key).toString() == value)
            return account.toObject();
    }
    return std::nullopt;
}

// Registration ("1") for 13800138000 gives the key "1:13800138000", so one number can hold one
// code for each purpose.
QString smsKey(const QString &mobile, const QString &operateType)
{
    return operateType + QLatin1Char(':') + mobile;
}

} // namespace

std::optional<QJsonObject> stubAccountWithPhone(StubService &service, const QString &phone)
{
    return findAccount(service, QStringLiteral("phone"), phone);
}

std::optional<QJsonObject> stubAccountWithId(StubService &service, const QString &userId)
{
    return findAccount(service, QStringLiteral("user_id"), userId);
}

qint64 stubRegisterAccount(StubService &service, QJsonObject account)
{
    QJsonArray registered = service.state().value(kRegistered).toArray();
    // Ids follow the list's length: the first registration gets 20001 and the third gets 20003.
    const qint64 id = 20001 + registered.size();
    account.insert(QStringLiteral("user_id"), QString::number(id));
    registered.append(account);
    service.state().insert(kRegistered, registered);
    return id;
}

void stubSetAccountPassword(StubService &service, const QString &userId, const QString &password)
{
    // The stub's member is not in the list, so its password goes into the member overrides that
    // stubMember applies.
    if (stubMember(service).value(QStringLiteral("user_id")).toString() == userId) {
        QJsonObject overrides = service.state().value(QStringLiteral("member")).toObject();
        overrides.insert(QStringLiteral("password"), password);
        service.state().insert(QStringLiteral("member"), overrides);
        return;
    }
    QJsonArray registered = service.state().value(kRegistered).toArray();
    // Every entry with that id is updated; an id that matches none leaves the list's contents
    // unchanged.
    for (qsizetype i = 0; i < registered.size(); ++i) {
        QJsonObject account = registered.at(i).toObject();
        if (account.value(QStringLiteral("user_id")).toString() != userId)
            continue;
        account.insert(QStringLiteral("password"), password);
        registered.replace(i, account);
    }
    service.state().insert(kRegistered, registered);
}

void stubSendSmsCode(StubService &service, const QString &mobile, const QString &operateType)
{
    QJsonObject codes = service.state().value(kSmsCodes).toObject();
    codes.insert(smsKey(mobile, operateType), kStubSmsCode);
    service.state().insert(kSmsCodes, codes);
}

bool stubTakeSmsCode(StubService &service, const QString &mobile, const QString &operateType, const QString &code)
{
    QJsonObject codes = service.state().value(kSmsCodes).toObject();
    const QString key = smsKey(mobile, operateType);
    // An empty code is refused outright. A wrong code leaves the stored one in place for another
    // try.
    if (code.isEmpty() || codes.value(key).toString() != code)
        return false;
    codes.remove(key);
    service.state().insert(kSmsCodes, codes);
    return true;
}
