/*
 * Reads the two profile replies that carry data beyond a plain success: the QQ binding's new
 * record and a save's new avatar address. Both start from the envelope's data object. The binding
 * falls back to a record built from the sent number with state "0" when data or record is missing.
 * The avatar falls back to no value.
 */
#include "me/profilereplies.h"

#include "foundation/service/replyvalues.h"
#include "foundation/service/serviceenvelope.h"

qqInfoModel readBoundQQ(const ServiceEnvelope &reply, const QString &sentQQ)
{
    const std::optional<QVariantMap> data = reply.dataObject();
    if (data) {
        if (std::optional<qqInfoModel> record = qqInfoModel::fromReply(data->value(QStringLiteral("qq_bind_info"))))
            return *record;
    }
    qqInfoModel record;
    record.qq = sentQQ;
    record.state = QStringLiteral("0");
    return record;
}

std::optional<QString> readNewHeadPic(const ServiceEnvelope &reply)
{
    const std::optional<QVariantMap> data = reply.dataObject();
    if (!data)
        return std::nullopt;
    const std::optional<QVariantMap> user = replyObject(data->value(QStringLiteral("userinfo_new")));
    if (!user)
        return std::nullopt;
    return replyText(user->value(QStringLiteral("head_pic")));
}
