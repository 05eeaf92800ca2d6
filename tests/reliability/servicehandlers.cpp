// The service client's own callbacks: which of the two a caller gets for each row, and with
// what. Every handler of the system builds on this classification.
#include "support/malformedreplies.h"

#include "foundation/service/netserviceengine.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

// Labels a success reply by its QVariant type: an invalid variant reads as nothing, a map as
// object, a list as array, and any other type as other. The row's expected text is compared with
// this label.
QString shapeOf(const QVariant &reply)
{
    if (!reply.isValid())
        return QStringLiteral("success: nothing");
    switch (reply.typeId()) {
    case QMetaType::QVariantMap:
        return QStringLiteral("success: object");
    case QMetaType::QVariantList:
        return QStringLiteral("success: array");
    default:
        return QStringLiteral("success: other");
    }
}

// One label for each ServiceError::Kind. The trailing return covers a kind value that matches none
// of the cases.
QString kindOf(const ServiceError &error)
{
    switch (error.kind) {
    case ServiceError::Kind::Transport:
        return QStringLiteral("failure: transport");
    case ServiceError::Kind::Timeout:
        return QStringLiteral("failure: timeout");
    case ServiceError::Kind::Status:
        return QStringLiteral("failure: status");
    case ServiceError::Kind::ContentType:
        return QStringLiteral("failure: content type");
    case ServiceError::Kind::Parse:
        return QStringLiteral("failure: parse");
    }
    return QStringLiteral("failure: ?");
}

// The callback each row must produce. The empty and single-space rows succeed with nothing, text
// that is not JSON fails in parsing, and a top-level array succeeds as an array. The odd-code,
// odd-data and large-body rows still succeed with an object. Status, content-type, reset and
// no-answer rows each give their own failure kind.
ExpectedOutcome expectedCallback(MalformedReply row)
{
    using M = ExpectedOutcome;
    switch (row) {
    case MalformedReply::EmptyBody:
    case MalformedReply::SingleSpace:
        return M::message(QStringLiteral("success: nothing"));
    case MalformedReply::NotJson:
        return M::message(QStringLiteral("failure: parse"));
    case MalformedReply::TopLevelArray:
        return M::message(QStringLiteral("success: array"));
    case MalformedReply::CodeAsNumber:
    case MalformedReply::CodeNull:
    case MalformedReply::CodeMissing:
    case MalformedReply::DataWrongType:
    case MalformedReply::LargeBody:
        return M::message(QStringLiteral("success: object"));
    case MalformedReply::Http500:
        return M::message(QStringLiteral("failure: status"));
    case MalformedReply::WrongContentType:
        return M::message(QStringLiteral("failure: content type"));
    case MalformedReply::ConnectionReset:
        return M::message(QStringLiteral("failure: transport"));
    case MalformedReply::NoAnswer:
        return M::message(QStringLiteral("failure: timeout"));
    }
    // A value outside the switch expects silence, meaning no callback label at all.
    return M::silence();
}

// The handler's "message" is the callback it got; exactly one callback, exactly once.
ReplyHandlerCase engineCallbacks(bool get)
{
    // One log shared by every lambda of the case, so the callbacks, the finished check, messages
    // and teardown all see the same labels. setUp empties it before each row.
    auto calls = std::make_shared<QStringList>();
    ReplyHandlerCase handler;
    handler.path = QStringLiteral("__echo");
    handler.setUp = [calls] { calls->clear(); };
    handler.trigger = [calls, get] {
        // Each callback only appends its label, so a second call of either one shows up as a
        // second entry.
        auto success = [calls](const ServiceOperation &, const QVariant &reply) { calls->append(shapeOf(reply)); };
        auto failure = [calls](const ServiceOperation &, const ServiceError &error) { calls->append(kindOf(error)); };
        const QVariantMap parameters{{QStringLiteral("userid"), QStringLiteral("12")}};
        if (get)
            NetServiceEngine::sharedInstance()->getPath(QStringLiteral("__echo"), parameters, success, failure);
        else
            NetServiceEngine::sharedInstance()->postPath(QStringLiteral("__echo"), parameters, success, failure);
    };
    // The row counts as finished at the first callback. messages then waits before reading the log
    // so that a late duplicate is caught.
    handler.finished = [calls] { return !calls->isEmpty(); };
    handler.messages = [calls] {
        QTest::qWait(50); // a second callback would come now
        return *calls;
    };
    handler.expect = expectedCallback;
    // Zero callbacks, or more than one, fails the row, and the failure lists every label received,
    // joined by " | ".
    handler.tearDown = [calls] { EXPECT_EQ(calls->size(), 1) << calls->join(QLatin1String(" | ")).toStdString(); };
    return handler;
}

} // namespace

// Posts to the echo path. It shares every row expectation with the GET variant below.
TWK_REPLY_HANDLER(ServiceEnginePost)
{
    return engineCallbacks(false);
}

// Same case, sent with getPath instead of postPath.
TWK_REPLY_HANDLER(ServiceEngineGet)
{
    return engineCallbacks(true);
}
