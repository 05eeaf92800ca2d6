// The base screen's member-state shortcuts. The screen kit sits below the account library and
// cannot reach UserInfo; every screen that calls these links this library.
#include "app/account/userinfo.h"
#include "foundation/screenkit/customviewcontroller.h"

UserInfo *CustomViewController::userInfo() const
{
    return UserInfo::shareInstance();
}

QString CustomViewController::userID() const
{
    return userInfo()->userId();
}

QString CustomViewController::phoneNum() const
{
    return userInfo()->phoneNum();
}

double CustomViewController::money() const
{
    return userInfo()->money();
}
