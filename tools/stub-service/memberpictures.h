#pragma once

#include "stubservice.h"

#include <QString>

// The picture named under "images/" (the demo member's pictures, "ad_<n>.png" banners), or 404.
StubResponse stubMemberPicture(const QString &name);
