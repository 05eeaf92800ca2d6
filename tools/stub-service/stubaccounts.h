#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class StubService;

// The accounts that can log in: the stub's member (stubmember.h) and every member registered on
// the stub since the last reset (state key "registeredMembers", a list of {user_id, phone,
// password, qq, invite_id, phonemodel}). A registered member is answered with the stub member's
// data everywhere else.
std::optional<QJsonObject> stubAccountWithPhone(StubService &service, const QString &phone);
std::optional<QJsonObject> stubAccountWithId(StubService &service, const QString &userId);
// Adds a member with the next free id (a number from 20001 on) and returns the id.
qint64 stubRegisterAccount(StubService &service, QJsonObject account);
void stubSetAccountPassword(StubService &service, const QString &userId, const QString &password);

// The SMS codes: every code the stub "sends" is this one, and the reply's message says so.
inline const QString kStubSmsCode = QStringLiteral("123456");
// Remembers that a code went to the number for the purpose ("1" registration, "2" recovery).
void stubSendSmsCode(StubService &service, const QString &mobile, const QString &operateType);
// True when the code was sent to the number for the purpose and matches; a matching code is
// used up.
bool stubTakeSmsCode(StubService &service, const QString &mobile, const QString &operateType, const QString &code);
