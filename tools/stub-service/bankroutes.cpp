/*
 * Answers the stub's bank-card routes from a fixed bank table and the bundled area list, and
 * stores a member's card binding in the service state. bankList and branchList first answer any
 * list a test placed in the state; otherwise branchList checks the bank, then the province and
 * city, and builds branch entries whose bank_id encodes the bank number and the area indexes.
 * bindBank runs its checks in a fixed order: member, then loginTakenOver, then required fields,
 * then card number, then operation. It writes to the state only when every check passes, so a
 * refused binding leaves the stored card as it was.
 */
#include "stubmember.h"
#include "stubservice.h"

#include "foundation/util/arealist.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

// The bank card's lists and its binding.
//
//   "/user/sel_bank_info"       the banks (public: no member, no signature)
//   "user/sel_kid_bank_info"    the branches of a bank in a city (public): a head office and a
//                               branch for each of the city's first districts in the province
//                               list; a regional bank has branches in its home province only
//   "/user/sel_province"        the cities of a province in the province list; another name is
//                               refused without data
//   "user/bind_bank"            binds the member's card ("bind_id" travels unsigned) and keeps
//                               it, under review, as load_home.bind_bank_info of the member
//
// State keys a test may set: "banks" and "branches" (lists answered as they are), and
// "loginTakenOver" (the binding answers "5000").

namespace {

// A row of kBanks: number is what requests send as bank_num and what starts every branch's
// bank_id, and name is both listed and put in front of each branch name.
struct StubBank
{
    const char *number;
    const char *name;
    const char *homeProvince; // null: branches everywhere
};

// bankList answers the banks in this order. Only the last row has a home province, so branchList
// gives that bank an empty list, with code "0000", for any other province.
const StubBank kBanks[] = {
    {"102", "中国工商银行", nullptr},     {"103", "中国农业银行", nullptr},     {"104", "中国银行", nullptr},
    {"105", "中国建设银行", nullptr},     {"301", "交通银行", nullptr},         {"308", "招商银行", nullptr},
    {"403", "中国邮政储蓄银行", nullptr}, {"302", "中信银行", nullptr},         {"305", "中国民生银行", nullptr},
    {"309", "兴业银行", nullptr},         {"310", "上海浦东发展银行", nullptr}, {"303", "中国光大银行", nullptr},
    {"307", "平安银行", nullptr},         {"304", "华夏银行", nullptr},         {"313", "杭州银行", "浙江省"},
};

// Only districts at positions 0 to 5 are considered. A district whose name equals the city's is
// skipped without a replacement, so a city has at most seven branches: its head office and six
// district branches.
constexpr int kDistrictBranches = 6;

const AreaList &areaList()
{
    // Built on the first call and shared by every handler after it; C++ initialises a
    // function-local static only once.
    static const AreaList list = AreaList::bundle();
    return list;
}

// Exact string match over the table. It returns nullptr for an empty or unknown number, which
// branchList answers with "3001".
const StubBank *bankByNumber(const QString &number)
{
    for (const StubBank &bank : kBanks) {
        if (number == QLatin1String(bank.number))
            return &bank;
    }
    return nullptr;
}

// "杭州市" -> "杭州", "西湖区" -> "西湖": how branch names are usually written.
QString shortName(const QString &name)
{
    // Order matters: "地区" and "特别行政区" are tested before "区", otherwise a name ending in "地区" would
    // lose only its last character.
    static const QStringList suffixes{QStringLiteral("特别行政区"), QStringLiteral("自治州"), QStringLiteral("地区"),
                                      QStringLiteral("市"),         QStringLiteral("区"),     QStringLiteral("县"),
                                      QStringLiteral("盟")};
    for (const QString &suffix : suffixes) {
        // At most the first matching suffix is removed, and only when at least two characters
        // remain. A two-character name such as "X市" is returned whole.
        if (name.size() > suffix.size() + 1 && name.endsWith(suffix))
            return name.chopped(suffix.size());
    }
    return name;
}

StubResponse bankList(StubService &service, const StubRequest &)
{
    const QJsonValue scripted = service.state().value(QStringLiteral("banks"));
    // A "banks" value that is not an array, such as an object, is ignored, and the table is
    // answered.
    if (scripted.isArray())
        return StubResponse::envelope(QStringLiteral("0000"), QString(),
                                      QJsonObject{{QStringLiteral("bank_info"), scripted}});
    QJsonArray banks;
    for (const StubBank &bank : kBanks)
        banks.append(QJsonObject{{QStringLiteral("bank_num"), QLatin1String(bank.number)},
                                 {QStringLiteral("bank_name"), QString::fromUtf8(bank.name)}});
    return StubResponse::envelope(QStringLiteral("0000"), QString(), QJsonObject{{QStringLiteral("bank_info"), banks}});
}

StubResponse branchList(StubService &service, const StubRequest &request)
{
    const QJsonValue scripted = service.state().value(QStringLiteral("branches"));
    if (scripted.isArray())
        return StubResponse::envelope(QStringLiteral("0000"), QString(),
                                      QJsonObject{{QStringLiteral("bank_info"), scripted}});
    // The bank is checked before the area, so an unknown bank with an unknown city answers "3001",
    // not "3002".
    const StubBank *bank = bankByNumber(request.param(QStringLiteral("bank_num")));
    if (!bank)
        return StubResponse::envelope(QStringLiteral("3001"), QStringLiteral("请选择开户银行"));
    const QString province = request.param(QStringLiteral("province"));
    const QString city = request.param(QStringLiteral("city"));
    const QStringList provinces = areaList().provinces();
    const qsizetype p = provinces.indexOf(province);
    // An unknown province forces c to -1, so cities() is never called with -1. Either an unknown
    // province or an unknown city then falls into the same "3002" answer.
    const qsizetype c = p < 0 ? -1 : areaList().cities(p).indexOf(city);
    if (c < 0)
        return StubResponse::envelope(QStringLiteral("3002"), QStringLiteral("请选择开户城市"));

    QJsonArray branches;
    // A bank with no home province serves every province. A regional bank outside its home
    // province gets an empty list, not an error.
    if (!bank->homeProvince || province == QString::fromUtf8(bank->homeProvince)) {
        const QString bankName = QString::fromUtf8(bank->name);
        // The prefix is the bank number, the province index and the city index, each index
        // zero-padded to two digits. Bank "313" with p = 10 and c = 0 gives "3131000", and its
        // first branch's bank_id is "313100000".
        const QString prefix = QLatin1String(bank->number)
                               + QStringLiteral("%1%2").arg(p, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
        // Both numbers are read before the append. id counts from 1, while the bank_id suffix
        // counts from "00": the second branch added has id 2 and bank_id ending "01".
        auto add = [&](const QString &name) {
            branches.append(QJsonObject{
                {QStringLiteral("id"), int(branches.size()) + 1},
                {QStringLiteral("bank_id"),
                 QString(prefix + QStringLiteral("%1").arg(branches.size(), 2, 10, QLatin1Char('0')))},
                {QStringLiteral("bank_num"), QLatin1String(bank->number)},
                {QStringLiteral("bank_name"), bankName},
                {QStringLiteral("kid_bank_name"), name},
                {QStringLiteral("province"), province},
                {QStringLiteral("city"), city},
            });
        };
        // The head office always comes first and is always present when the bank serves the
        // province.
        add(bankName + shortName(city) + QStringLiteral("分行营业部"));
        const QStringList districts = areaList().districts(p, c);
        for (qsizetype d = 0; d < districts.size() && d < kDistrictBranches; ++d) {
            // A skipped district still uses up one of the kDistrictBranches positions because d
            // advances either way.
            if (districts.at(d) != city)
                add(bankName + shortName(city) + shortName(districts.at(d)) + QStringLiteral("支行"));
        }
    }
    return StubResponse::envelope(QStringLiteral("0000"), QString(),
                                  QJsonObject{{QStringLiteral("bank_info"), branches}});
}

StubResponse cityList(StubService &, const StubRequest &request)
{
    // An empty or unknown province name yields an empty list. Any empty result is refused with
    // "3002".
    const QStringList cities = areaList().cities(request.param(QStringLiteral("province")));
    if (cities.isEmpty())
        return StubResponse::envelope(QStringLiteral("3002"), QStringLiteral("没有这个省份"));
    QJsonArray list;
    for (const QString &city : cities)
        list.append(QJsonObject{{QStringLiteral("city"), city}});
    return StubResponse::envelope(QStringLiteral("0000"), QString(), QJsonObject{{QStringLiteral("city_list"), list}});
}

bool isCardNumber(const QString &number)
{
    // Only the length and the digits are checked: 16 to 19 characters, each a digit. A 15-digit
    // number, or one containing a space, fails.
    if (number.size() < 16 || number.size() > 19)
        return false;
    return std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
}

StubResponse bindBank(StubService &service, const StubRequest &request)
{
    StubResponse refusal;
    if (!stubIsMemberRequest(service, request, &refusal))
        return refusal;
    if (service.state().value(QStringLiteral("loginTakenOver")).toBool())
        return StubResponse::envelope(QStringLiteral("5000"), QStringLiteral("您的帐号已在其他手机登录"));
    // Whitespace-only values count as empty. bank_id, bank_num, province and city are not
    // required; they are stored as sent, or empty when absent.
    for (const char *key : {"realname", "card_id", "bank_name", "kid_bank_name"}) {
        if (request.param(QLatin1String(key)).trimmed().isEmpty())
            return StubResponse::envelope(QStringLiteral("3003"), QStringLiteral("银行卡信息不完整"));
    }
    if (!isCardNumber(request.param(QStringLiteral("card_id"))))
        return StubResponse::envelope(QStringLiteral("3004"), QStringLiteral("银行卡号无效"));

    QJsonObject member = stubMember(service);
    QJsonObject home = member.value(QStringLiteral("load_home")).toObject();
    const QJsonObject card = home.value(QStringLiteral("bind_bank_info")).toObject();
    // A stored state of "2" is the only case that lets a card be bound again: a new binding
    // through "1", or a rebinding of the same record through "2".
    const bool rejected = card.value(QStringLiteral("state")).toString() == QLatin1String("2");
    const QString operation = request.param(QStringLiteral("operate_type"));
    QString bindId;
    if (operation == QLatin1String("1")) {
        if (!card.isEmpty() && !rejected)
            return StubResponse::envelope(QStringLiteral("3005"), QStringLiteral("您已绑定银行卡"));
        // The id is the current millisecond count modulo 100000, plus 600, so it lies between 600
        // and 100599. Milliseconds ending in 12345 give "12945".
        bindId = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000 + 600);
    } else if (operation == QLatin1String("2")) {
        // A rebinding must name the rejected record's id, and it keeps that id.
        if (!rejected || request.param(QStringLiteral("bind_id")) != card.value(QStringLiteral("id")).toString())
            return StubResponse::envelope(QStringLiteral("3006"), QStringLiteral("绑定记录不存在"));
        bindId = request.param(QStringLiteral("bind_id"));
    } else {
        // Any other operate_type, including a missing one, is refused here. Because the field
        // checks run first, an incomplete form with a bad type answers "3003".
        return StubResponse::envelope(QStringLiteral("3007"), QStringLiteral("操作类型错误"));
    }

    // The record replaces the whole bind_bank_info object. State "0" and the empty check_time and
    // reasons put the new card under review, and every other value is taken from the request as
    // sent.
    home.insert(QStringLiteral("bind_bank_info"),
                QJsonObject{
                    {QStringLiteral("id"), bindId},
                    {QStringLiteral("bank_id"), request.param(QStringLiteral("bank_id"))},
                    {QStringLiteral("bank_name"), request.param(QStringLiteral("bank_name"))},
                    {QStringLiteral("bank_num"), request.param(QStringLiteral("bank_num"))},
                    {QStringLiteral("bind_time"), QString::number(QDateTime::currentSecsSinceEpoch())},
                    {QStringLiteral("card_id"), request.param(QStringLiteral("card_id"))},
                    {QStringLiteral("check_time"), QString()},
                    {QStringLiteral("city"), request.param(QStringLiteral("city"))},
                    {QStringLiteral("kid_bank_name"), request.param(QStringLiteral("kid_bank_name"))},
                    {QStringLiteral("province"), request.param(QStringLiteral("province"))},
                    {QStringLiteral("realname"), request.param(QStringLiteral("realname"))},
                    {QStringLiteral("state"), QStringLiteral("0")},
                    {QStringLiteral("reasons"), QString()},
                });
    // Only load_home in the "member" override is replaced; other override keys are kept. recharge
    // in financeroutes reads the card back through stubMember.
    QJsonObject overrides = service.state().value(QStringLiteral("member")).toObject();
    overrides.insert(QStringLiteral("load_home"), home);
    service.state().insert(QStringLiteral("member"), overrides);
    return StubResponse::envelope(QStringLiteral("0000"), QStringLiteral("绑定成功，请等待审核"));
}

} // namespace

TWK_STUB_ROUTES(registerBankRoutes)
{
    // The three list routes pass false and the binding passes true; only the binding handler calls
    // stubIsMemberRequest.
    service.route(QStringLiteral("/user/sel_bank_info"), bankList, false);
    service.route(QStringLiteral("user/sel_kid_bank_info"), branchList, false);
    service.route(QStringLiteral("/user/sel_province"), cityList, false);
    service.route(QStringLiteral("user/bind_bank"), bindBank, true, {QStringLiteral("bind_id")});
}
