#pragma once

#include "account/memberrecords.h"

#include <QString>

#include <optional>

class ServiceEnvelope;

// How the QQ binding and the profile saves read a success of the service.

// The new QQ record of a binding's success ("data"."qq_bind_info"). A success without one still
// bound the number: the record is then the number as sent, under review.
qqInfoModel readBoundQQ(const ServiceEnvelope &reply, const QString &sentQQ);

// The avatar's new address from a save's success ("data"."userinfo_new"."head_pic"); none when
// the reply does not carry it as text.
std::optional<QString> readNewHeadPic(const ServiceEnvelope &reply);
