#include "loginstate.h"

#include "app/account/loginrecord.h"
#include "app/account/userinfo.h"

#include <QVariantMap>

QVariant loginStateWithKeychain(const MemoryCredentialStore::Backing &keychain)
{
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
