// The home tab's advertisement list as the service (or anything pretending to be it) may send
// it: whatever the body, reading it must not crash, a refused reply gives no advertisement, and
// only advertisements whose type says so open outside the application.
#include "fuzzsupport.h"

#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"
#include "tasks/addmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonDecodeResult decoded = NetServiceEngine::decodeReplyBody(body, QStringLiteral("application/json"));
    const ServiceEnvelope reply(decoded.value);

    const QList<addModel> ads = advertisementsFromReply(reply);
    FUZZ_CHECK(reply.isSuccess() || ads.isEmpty(), QStringLiteral("advertisements from a refused reply"));
    const QVariantList entries = reply.dataObject().value_or(QVariantMap()).value(QStringLiteral("ad_result")).toList();
    FUZZ_CHECK(ads.size() <= entries.size(), QStringLiteral("more advertisements than entries"));
    for (const addModel &ad : ads) {
        FUZZ_CHECK(ad.opensOutside() == (ad.open_type.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0),
                   QStringLiteral("open type \"%1\" misread").arg(ad.open_type));
    }
    return 0;
}
