/*
 * Gathers the current login state into one map, read from the member singleton, the stored login
 * record and the given in-memory keychain.
 */
#include "loginstate.h"

#include "account/loginrecord.h"
#include "account/userinfo.h"

#include <QVariantMap>

QVariant loginStateWithKeychain(const MemoryCredentialStore::Backing &keychain)
{
    // "lastTime" holds only whether a valid time is stored, not the time itself.
    return QVariantMap{
        {"userId", UserInfo::shareInstance()->userId()},
        {"phoneNum", UserInfo::shareInstance()->phoneNum()},
        {"account", LoginRecord::account()},
        {"passWord", LoginRecord::password()},
        {"keychain", keychain->value(LoginRecord::PasswordKey)},
        {"lastTime", LoginRecord::lastTime().isValid()},
        {"canAutoLogin", LoginRecord::canAutoLogin()},
    };
}
