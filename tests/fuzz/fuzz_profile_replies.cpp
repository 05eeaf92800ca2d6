// The QQ binding's and the profile's replies as the service (or anything pretending to be it)
// may send them: a binding's success always leaves a record (the reply's own where it carries
// one), the avatar's address is read only from text, and a record's state line and reasons text
// never let the reply's values open or close a run of markup.
#include "fuzzsupport.h"

#include "foundation/screenkit/richtextlabel.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"
#include "me/profilereplies.h"
#include "me/twkbindqqviewcontroller.h"

#include <QGuiApplication>

// The markup's fonts are looked up in the font database, which wants an application.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_profile_replies";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const JsonDecodeResult decoded = NetServiceEngine::decodeReplyBody(body, QStringLiteral("application/json"));
    const ServiceEnvelope reply(decoded.value);

    const QString sent = QStringLiteral("12345678");
    const qqInfoModel record = readBoundQQ(reply, sent);
    const std::optional<QVariantMap> object = reply.dataObject();
    const std::optional<qqInfoModel> carried =
        object ? qqInfoModel::fromReply(object->value(QStringLiteral("qq_bind_info"))) : std::nullopt;
    if (carried)
        FUZZ_CHECK(record == *carried, QStringLiteral("the reply's record was not taken"));
    else
        FUZZ_CHECK(record.qq == sent && record.state == QStringLiteral("0"),
                   QStringLiteral("a success without a record lost the number sent"));

    if (const std::optional<QString> address = readNewHeadPic(reply))
        FUZZ_CHECK(object.has_value(), QStringLiteral("an address read from no data"));

    // The state line: the heading and at most one run of the state's own.
    const QString markup = TWKBindQQViewController::stateMarkup(record);
    const QString rich = RichTextLabel::translateFontMarkup(markup);
    FUZZ_CHECK(rich.count(QStringLiteral("<span")) <= 2, rich);
    FUZZ_CHECK(markup.count(QStringLiteral("<font")) <= 2, markup);

    const QString text = TWKBindQQViewController::reasonsText(record.reasons);
    const qsizetype lines = text.count(QLatin1Char('\n'));
    if (record.reasons)
        FUZZ_CHECK(lines >= record.reasons->count(QLatin1Char(';')) + 1, text);
    else
        FUZZ_CHECK(lines == 0, text);
    return 0;
}
