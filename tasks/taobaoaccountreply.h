#pragma once

#include "app/account/memberrecords.h"

#include <QList>

class ServiceEnvelope;

// What a successful "/user/bind_taobao" (a binding or a delete) says about the member's
// accounts. The service sends the member's whole list of bound accounts back, and a flag that is
// there (for the binding: non-zero) while one more account may be bound.
struct TaobaoAccountsReply
{
    // False when the reply's data is no object: it then says nothing about the accounts.
    bool usable = false;
    bool hasFlag = false;
    int flag = 0;
    // One record per entry of "taobao_bind_info" that is an object, in reply order; none when
    // the key is missing or no list.
    QList<TaobaoInfoModel> accounts;
};

TaobaoAccountsReply readTaobaoAccountsReply(const ServiceEnvelope &reply);
