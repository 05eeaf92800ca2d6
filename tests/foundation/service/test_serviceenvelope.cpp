/*
 * Checks how ServiceEnvelope classifies a decoded reply and what its accessors return. The table
 * tests build envelopes straight from QVariant values and check the kind, the code, lenient and
 * exact success, forced logout, the message and the data. A parameterised test then sends each row
 * of the malformed-reply table through the shared NetServiceEngine to the stub's "__echo" path. It
 * checks whether the failure callback or the reply callback fires, and what the reply holds. The
 * network timeout is shortened before each send, so rows that never answer fail after
 * kMalformedReplyTimeoutSeconds.
 */
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"
#include "platform/config.h"
#include "support/malformedreplies.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QTest>

#include <optional>

namespace {

using Kind = ServiceEnvelope::Kind;
using Match = ServiceEnvelope::Match;

// What a handler reads from the envelope of a reply (the reply as the client decoded it).
struct EnvelopeCase
{
    const char *name;
    QVariant decoded;
    // Envelope only when the decoded value is an object whose "code" is a text; otherwise code()
    // is empty and every flag is false.
    Kind kind;
    QString code;
    bool success;      // "0000", lenient
    bool exactSuccess; // "0000", exact
    // True only for "5000" written exactly; a leading zero or a trailing blank is not a logout.
    bool forcedLogout;
};

// The smallest envelope: the given code plus a message, so only the code varies between rows.
QVariantMap withCode(const QVariant &code)
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("message"), QStringLiteral("m")}};
}

TEST(ServiceEnvelopeTable, KindsAndCodes)
{
    // A JSON null as decoded, which differs from the empty QVariant used for nothing decoded.
    const QVariant none = QVariant::fromValue(nullptr);
    // Only an object is read as an envelope: a list holding one and a bare text are NoObject. A
    // missing code, or one that is not a text, gives CodeNotText with no code, even when the
    // number would read as 0 or 5000. Lenient success reads digits by value, so Arabic-Indic zeros
    // succeed leniently but not exactly. A blank or a length change fails in both modes.
    const EnvelopeCase cases[] = {
        {"nothing decoded", QVariant(), Kind::NoObject, {}, false, false, false},
        {"a list holding an envelope", QVariantList{withCode("0000")}, Kind::NoObject, {}, false, false, false},
        {"a bare text", QVariant("0000"), Kind::NoObject, {}, false, false, false},
        {"code missing", QVariantMap{{"message", "m"}}, Kind::CodeNotText, {}, false, false, false},
        {"code a number", withCode(qlonglong(0)), Kind::CodeNotText, {}, false, false, false},
        {"code the number 5000", withCode(qlonglong(5000)), Kind::CodeNotText, {}, false, false, false},
        {"code null", withCode(none), Kind::CodeNotText, {}, false, false, false},
        {"code an object", withCode(QVariantMap{{"code", "0000"}}), Kind::CodeNotText, {}, false, false, false},
        {"success", withCode("0000"), Kind::Envelope, "0000", true, true, false},
        {"success with a blank after it", withCode("0000 "), Kind::Envelope, "0000 ", false, false, false},
        {"success one digit short", withCode("000"), Kind::Envelope, "000", false, false, false},
        {"zeros in another script", withCode(QString::fromUtf8("٠٠٠٠")), Kind::Envelope, QString::fromUtf8("٠٠٠٠"),
         true, false, false},
        {"empty code", withCode(""), Kind::Envelope, "", false, false, false},
        {"blank code", withCode(" \t"), Kind::Envelope, " \t", false, false, false},
        {"forced logout", withCode("5000"), Kind::Envelope, "5000", false, false, true},
        {"forced logout with a leading zero", withCode("05000"), Kind::Envelope, "05000", false, false, false},
        {"forced logout with a blank after it", withCode("5000 "), Kind::Envelope, "5000 ", false, false, false},
        {"a refusal", withCode("1002"), Kind::Envelope, "1002", false, false, false},
        {"result 1000 without a code", QVariantMap{{"result", "1000"}}, Kind::CodeNotText, {}, false, false, false},
    };
    for (const EnvelopeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceEnvelope reply(c.decoded);
        EXPECT_EQ(reply.kind(), c.kind);
        EXPECT_EQ(reply.isEnvelope(), c.kind == Kind::Envelope);
        EXPECT_EQ(reply.code(), c.code);
        EXPECT_EQ(reply.isSuccess(), c.success);
        EXPECT_EQ(reply.isSuccess(Match::Exact), c.exactSuccess);
        EXPECT_EQ(reply.isForcedLogout(), c.forcedLogout);
        // decoded() returns the value the envelope was built from, whatever its kind.
        EXPECT_EQ(reply.decoded(), c.decoded);
    }
    // A default-built envelope classifies like one made from an empty QVariant.
    EXPECT_EQ(ServiceEnvelope().kind(), Kind::NoObject) << "made from nothing";
}

// The lenient match is the utilities' rule for codes: letters match whatever their case, digit
// runs by value, but the lengths must agree and blank matches nothing.
TEST(ServiceEnvelopeTable, LenientAndExactMatches)
{
    struct Case
    {
        const char *name;
        QString code;
        QString probe;
        bool lenient;
        bool exact;
    };
    // Lenient matching folds letter case and reads digits of other scripts by value, so full-width
    // "１２" matches "12". "00001" against "0001" fails because the lengths differ. An empty code
    // matches an empty probe only in exact mode.
    const Case cases[] = {
        {"the same text", "A100", "A100", true, true},
        {"another case", "abc", "ABC", true, false},
        {"digits of another script", QString::fromUtf8("１２"), "12", true, false},
        {"a longer code", "00001", "0001", false, false},
        {"a different digit", "0001", "0002", false, false},
        {"a blank probe", "0000", " ", false, false},
        {"an empty probe", "", "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceEnvelope reply(withCode(c.code));
        // hasCode without a mode must answer as Lenient does.
        EXPECT_EQ(reply.hasCode(c.probe), c.lenient);
        EXPECT_EQ(reply.hasCode(c.probe, Match::Lenient), c.lenient);
        EXPECT_EQ(reply.hasCode(c.probe, Match::Exact), c.exact);
    }
}

TEST(ServiceEnvelopeTable, MessageAndData)
{
    struct Case
    {
        const char *name;
        QVariantMap decoded;
        QString message;
        bool hasMessage;
        std::optional<QVariantMap> dataObject;
    };
    const QVariantMap data{{"user_id", "10086"}};
    // message() turns a number into its text ("12") and a null into an empty text. hasMessage is
    // true only for a text holding something other than blanks. dataObject is set only when "data"
    // is an object; for a text or a list it is nullopt, while data() still returns the raw value.
    // Message and data are read even when the code is missing.
    const Case cases[] = {
        {"text message, object data", {{"code", "0000"}, {"message", "ok"}, {"data", data}}, "ok", true, data},
        {"blank message", {{"code", "1"}, {"message", " \t"}}, " \t", false, std::nullopt},
        {"message a number", {{"code", "1"}, {"message", 12}}, "12", false, std::nullopt},
        {"message null", {{"code", "1"}, {"message", QVariant::fromValue(nullptr)}}, "", false, std::nullopt},
        {"data a text", {{"code", "0000"}, {"data", "not-an-object"}}, "", false, std::nullopt},
        {"data a list", {{"code", "0000"}, {"data", QVariantList{data}}}, "", false, std::nullopt},
        {"no code, message kept", {{"message", "busy"}, {"data", data}}, "busy", true, data},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceEnvelope reply(c.decoded);
        EXPECT_EQ(reply.message(), c.message);
        EXPECT_EQ(reply.hasMessage(), c.hasMessage);
        EXPECT_EQ(reply.dataObject(), c.dataObject);
        EXPECT_EQ(reply.data(), c.decoded.value("data"));
    }
}

// What a bound request hands its caller for each row of the malformed-reply table, sent for
// real to the stub.
struct RowExpectation
{
    // When true, no envelope arrives, so the remaining fields go unchecked.
    bool failureCallback = false;
    Kind kind = Kind::NoObject;
    bool success = false;
    bool dataObject = false;
};

// Bodies that are not an object reach the reply callback as NoObject. A code of the wrong type
// still yields the data object. Data of the wrong type gives a successful envelope without one.
// Non-JSON bodies, HTTP 500, a wrong content type, a reset connection and no answer go to the
// failure callback.
RowExpectation expectationFor(MalformedReply row)
{
    switch (row) {
    case MalformedReply::EmptyBody:
    case MalformedReply::SingleSpace:
    case MalformedReply::TopLevelArray:
        return {false, Kind::NoObject, false, false};
    case MalformedReply::CodeAsNumber:
    case MalformedReply::CodeNull:
    case MalformedReply::CodeMissing:
        return {false, Kind::CodeNotText, false, true};
    case MalformedReply::DataWrongType:
        return {false, Kind::Envelope, true, false};
    case MalformedReply::LargeBody:
        return {false, Kind::Envelope, true, true};
    case MalformedReply::NotJson:
    case MalformedReply::Http500:
    case MalformedReply::WrongContentType:
    case MalformedReply::ConnectionReset:
    case MalformedReply::NoAnswer:
        return {true};
    }
    return {};
}

class EnvelopeOfEachRow : public StubServiceTest, public ::testing::WithParamInterface<MalformedReplyRow>
{};

TEST_P(EnvelopeOfEachRow, IsReadWithoutATypeTest)
{
    const MalformedReplyRow &row = GetParam();
    const RowExpectation expected = expectationFor(row.kind);
    Config::instance().setOverride(QLatin1String(Config::NetworkTimeout),
                                   QString::number(kMalformedReplyTimeoutSeconds));
    // Every request to "__echo" now meets this row's fault; the case stops if the stub refuses it.
    ASSERT_TRUE(stub().setFault(QStringLiteral("__echo"), row.fault));

    // Lives until the test returns, past the extra wait below.
    QObject context;
    std::optional<ServiceEnvelope> reply;
    std::optional<ServiceError> error;
    NetServiceEngine::sharedInstance()->postPath(
        &context, QStringLiteral("__echo"), {}, [&](const ServiceEnvelope &r) { reply = r; },
        [&](const ServiceError &e) { error = e; });
    ASSERT_TRUE(waitUntil([&] { return reply || error; }));
    QTest::qWait(50); // a second callback would come now

    // If a callback of the other kind arrived during the extra wait, both optionals would be set
    // and one of these two checks would fail.
    EXPECT_EQ(bool(error), expected.failureCallback);
    EXPECT_EQ(bool(reply), !expected.failureCallback);
    EXPECT_EQ(row.failureCallback, expected.failureCallback) << "the table and the client agree";
    if (!reply)
        return;
    EXPECT_EQ(reply->kind(), expected.kind);
    EXPECT_EQ(reply->isSuccess(), expected.success);
    // Lenient and exact success must agree for every row sent through the stub.
    EXPECT_EQ(reply->isSuccess(Match::Exact), expected.success);
    EXPECT_FALSE(reply->isForcedLogout());
    EXPECT_EQ(reply->dataObject().has_value(), expected.dataObject);
    // For a CodeNotText reply, the message must be malformedReplyMessage() and must count as
    // present, whatever the body held.
    if (expected.kind == Kind::CodeNotText) {
        EXPECT_EQ(reply->message(), malformedReplyMessage());
        EXPECT_TRUE(reply->hasMessage());
    }
}

// Names each instance after its row, so a failure says which malformed reply it was.
INSTANTIATE_TEST_SUITE_P(MalformedReplies, EnvelopeOfEachRow, ::testing::ValuesIn(malformedReplyRows()),
                         [](const ::testing::TestParamInfo<MalformedReplyRow> &info) {
                             return info.param.name.toStdString();
                         });

} // namespace
