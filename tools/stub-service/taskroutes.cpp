#include "stubmember.h"
#include "stubservice.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>

// The task page's lower half.
//
//   "task/return_task_pic"     the screenshot slot titles of a task type (public, unsigned):
//                              "upload_pic" joined by "&|&" and "task_request"
//   "task/submit_task"         the member's screenshots for an order ("pict1" ... "pict10" travel
//                              unsigned); every picture must decode, else "3002"; answers the
//                              review and payment times and the coins
//   "task/giveup_task"         gives the order up ("platform" travels unsigned)
//                              A submitted or given-up order leaves the member's tasks in
//                              progress (task_manage), so the progress tab shows it gone.
//   "web/show_cutpic"          the example screenshots of a task classify (a plain page)
//
// State keys a test may set: "taskPictures" (an object of task type to the "upload_pic" text it
// answers), "loginTakenOver" (submission and give-up answer "5000"). What the last submission
// carried is kept under "submittedPictures": slot key to {"width", "height", "format"}.

namespace {

constexpr int kMaxPictures = 10;

QString slotTitles(StubService &service, const QString &taskType)
{
    const QJsonObject scripted = service.state().value(QStringLiteral("taskPictures")).toObject();
    if (scripted.contains(taskType))
        return scripted.value(taskType).toString();
    if (taskType == QLatin1String("10"))
        return QStringLiteral("有好货页面截图&|&点赞成功截图");
    if (taskType == QLatin1String("98") || taskType == QLatin1String("99"))
        return QStringLiteral("商品详情页截图&|&设置提醒截图");
    return QStringLiteral("搜索结果截图&|&商品详情页截图&|&收藏成功截图");
}

StubResponse taskPictures(StubService &service, const StubRequest &request)
{
    const QString taskType = request.param(QStringLiteral("task_type"));
    const QJsonObject data{
        {QStringLiteral("upload_pic"), slotTitles(service, taskType)},
        {QStringLiteral("task_request"), QStringLiteral("按顺序上传截图，截图须清晰完整")},
        {QStringLiteral("pic_num"), QString::number(slotTitles(service, taskType).count(QStringLiteral("&|&")) + 1)},
        {QStringLiteral("type_name"), QStringLiteral("任务")},
    };
    return StubResponse::envelope(QStringLiteral("0000"), QString(), data);
}

// The picture of an upload text, or nothing when it is none.
std::optional<QJsonObject> decodedPicture(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("width"), image.width()},
                       {QStringLiteral("height"), image.height()},
                       {QStringLiteral("format"), QString::fromLatin1(format)}};
}

// Why the member's request about an order is refused, if it is.
std::optional<StubResponse> orderRefusal(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (!stubIsMemberRequest(service, request, &refusal))
        return refusal;
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool())
        return StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的账号已在其他设备登录"));
    if (request.param(QStringLiteral("orderid")).isEmpty())
        return StubResponse::envelope(QStringLiteral("3001"), QStringLiteral("订单不存在"));
    return std::nullopt;
}

void endOrder(StubService &service, const QString &orderId)
{
    QJsonObject tasks = stubMember(service).value(QStringLiteral("task_manage")).toObject();
    QJsonArray doing = tasks.value(QStringLiteral("task_manage_info")).toArray();
    const qsizetype before = doing.size();
    int count = 0;
    double money = 0;
    for (qsizetype i = doing.size() - 1; i >= 0; --i) {
        const QJsonObject task = doing.at(i).toObject();
        if (task.value(QStringLiteral("order_id")).toString() == orderId) {
            doing.removeAt(i);
        } else if (task.value(QStringLiteral("state")).toString() == QLatin1String("0")) {
            ++count;
            money += task.value(QStringLiteral("money")).toString().toDouble();
        }
    }
    if (doing.size() == before)
        return;
    tasks.insert(QStringLiteral("task_manage_info"), doing);
    tasks.insert(QStringLiteral("is_doing_task_count"), QString::number(count));
    tasks.insert(QStringLiteral("is_doing_task_money"), QString::number(money, 'f', 2));
    stubStoreMemberKey(service, QStringLiteral("task_manage"), tasks);
}

StubResponse submitTask(StubService &service, const StubRequest &request)
{
    if (const std::optional<StubResponse> refusal = orderRefusal(service, request))
        return *refusal;
    QJsonObject pictures;
    for (int i = 1; i <= kMaxPictures; ++i) {
        const QString key = QStringLiteral("pict%1").arg(i);
        if (!request.params.contains(key))
            continue;
        const std::optional<QJsonObject> picture = decodedPicture(request.param(key));
        if (!picture)
            return StubResponse::envelope(QStringLiteral("3002"), QStringLiteral("第%1张截图无法识别").arg(i));
        pictures.insert(key, *picture);
    }
    if (pictures.isEmpty())
        return StubResponse::envelope(QStringLiteral("3003"), QStringLiteral("请上传任务截图"));
    service.state().insert(QStringLiteral("submittedPictures"), pictures);
    endOrder(service, request.param(QStringLiteral("orderid")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject data{
        {QStringLiteral("pre_check_time"), QString::number(now + 24 * 3600)},
        {QStringLiteral("pay_time"), QString::number(now + 3 * 24 * 3600)},
        {QStringLiteral("user_price"), QStringLiteral("1.50")},
    };
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("提交成功"), data);
}

StubResponse giveUpTask(StubService &service, const StubRequest &request)
{
    if (const std::optional<StubResponse> refusal = orderRefusal(service, request))
        return *refusal;
    endOrder(service, request.param(QStringLiteral("orderid")));
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("已放弃任务"));
}

QByteArray examplePage(const QString &classify)
{
    const QString title = QStringLiteral("示例截图（任务类别 %1）").arg(classify);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><title>"
           + title.toHtmlEscaped().toUtf8()
           + "</title></head><body style=\"margin:0;background:#f2f2f2;font-family:'Noto Sans CJK SC',sans-serif\">"
             "<h3 style=\"margin:0;padding:12px 14px;font-size:15px;color:#333\">"
           + title.toHtmlEscaped().toUtf8()
           + "</h3><p style=\"margin:0 14px;font-size:14px;color:#919191\">"
             "截图须包含商品标题与收藏或加购成功的提示。</p></body></html>";
}

} // namespace

TWK_STUB_ROUTES(registerTaskRoutes)
{
    service.route(QStringLiteral("task/return_task_pic"), taskPictures, false);
    QStringList pictureKeys;
    for (int i = 1; i <= kMaxPictures; ++i)
        pictureKeys.append(QStringLiteral("pict%1").arg(i));
    service.route(QStringLiteral("task/submit_task"), submitTask, true, pictureKeys);
    service.route(QStringLiteral("task/giveup_task"), giveUpTask, true, {QStringLiteral("platform")});
    service.route(
        QStringLiteral("web/show_cutpic"),
        [](StubService &, const StubRequest &request) {
            return StubResponse::html(examplePage(request.param(QStringLiteral("task_classify"))));
        },
        false);
}
