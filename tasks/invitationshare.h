#pragma once

#include "platform/shareservice.h"

#include <QString>

// The member's invitation code: the member id's integer value times the configured multiplier
// plus the configured offset, wrapping as 32-bit signed arithmetic does.
qint32 invitationCode(const QString &userId);

// The registration link with the code: the web host, then "/web/initReg_ios?invite_id=" and the
// code in decimal.
QString invitationLink(qint32 code);

// What the share menu is handed for an invitation with the code: the text with the code, the
// registration link carrying the same code, the application's icon.
SharePost invitationPost(qint32 code);

// The alert message for a failed share, by the error's code; empty for a code without one.
QString shareFailureMessage(int errorCode);
