#pragma once

#include <QString>

class UserInfo;

// Shortcuts to the logged-in member for the screens, which read these more than anything else
// of the member state.
UserInfo *userInfo();
QString userID();
QString phoneNum();
// The coin balance.
double money();
