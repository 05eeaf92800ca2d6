/*
 * Parses a carousel reply step by step. A failed code, a missing data object or an ad_result that
 * is not a list each give an empty list. Each object entry becomes one addModel, with absent
 * fields as empty strings.
 */
#include "tasks/addmodel.h"

#include "foundation/service/replyvalues.h"
#include "foundation/service/serviceenvelope.h"

bool addModel::opensOutside() const
{
    // Only the exact text "1" opens outside the application; " 1" and "01" open inside.
    return open_type.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0;
}

QList<addModel> advertisementsFromReply(const ServiceEnvelope &reply)
{
    QList<addModel> ads;
    if (!reply.isSuccess())
        return ads;
    const std::optional<QVariantMap> data = reply.dataObject();
    if (!data)
        return ads;
    const QVariant entries = data->value(QStringLiteral("ad_result"));
    if (entries.typeId() != QMetaType::QVariantList)
        return ads;
    for (const QVariant &entry : entries.toList()) {
        const std::optional<QVariantMap> object = replyObject(entry);
        if (!object)
            continue;
        addModel ad;
        ad.touchUrl = replyText(object->value(QStringLiteral("ad_url"))).value_or(QString());
        ad.imageURL = replyText(object->value(QStringLiteral("ad_pic"))).value_or(QString());
        ad.open_type = replyText(object->value(QStringLiteral("open_type"))).value_or(QString());
        ads.append(ad);
    }
    return ads;
}
