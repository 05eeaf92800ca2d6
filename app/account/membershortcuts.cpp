/*
 * Free functions that read the member's record, id, phone number and balance from the UserInfo
 * singleton.
 */
#include "app/account/membershortcuts.h"

#include "app/account/userinfo.h"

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
