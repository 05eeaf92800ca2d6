/*
 * Thin accessors that read the member's id, phone number and coin balance from the shared UserInfo
 * instance.
 */
#include "account/membershortcuts.h"

#include "account/userinfo.h"

UserInfo *userInfo()
{
    return UserInfo::shareInstance();
}

QString userID()
{
    return userInfo()->userId();
}

QString phoneNum()
{
    return userInfo()->phoneNum();
}

double money()
{
    return userInfo()->money();
}
