#pragma once

#include "account/memberrecords.h"

#include <QList>

class ServiceEnvelope;

// The two changes "/user/bind_taobao" makes to the member's accounts. Their successful replies
// have the same shape but their flag does not say the same thing: a binding's flag is a number,
// non-zero while one more account may be bound; after a delete the flag's presence alone says so
// (whatever its value), its absence that no more may be bound.
enum class TaobaoAccountsChange { Binding, Delete };

// What a successful "/user/bind_taobao" says about the member's accounts. The service sends the
// member's whole list of bound accounts back, and the flag above.
struct TaobaoAccountsReply
{
    // False when the reply's data is no object: it then says nothing about the accounts.
    bool usable = false;
    // Whether the member may bind one more account, by the change's reading of the flag.
    bool canAddMore = false;
    // One record per entry of "taobao_bind_info" that is an object, in reply order; none when
    // the key is missing or no list.
    QList<TaobaoInfoModel> accounts;
};

TaobaoAccountsReply readTaobaoAccountsReply(const ServiceEnvelope &reply, TaobaoAccountsChange change);
