/*
 * Builds and runs the withdrawal form for one exchange type: a bank-card withdrawal or a phone
 * top-up, chosen by m_exchangeType, which picks the amounts, texts, request path and quota counts.
 * viewDidLoad lays out the scroll view, account strip, balance line, one button per offered
 * amount, the rules text and the send button, then listens for the member refresh notification.
 * Picking an amount shows its deducted cost and runs the balance test that enables or disables
 * sending. exchangeNow posts one guarded request through m_exchangeWrite; while that guard
 * settles, each member refresh also reloads the month's quota.
 */
#include "earnings/twkexchangeviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/exchangereplies.h"
#include "earnings/logging.h"
#include "earnings/twkexchangedetailviewcontroller.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/replyvalues.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/notificationcenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QtMath>

namespace {

// Top of the first row of amount buttons; each later row sits kButtonPitch (40) lower, leaving 10
// between 30-high buttons.
constexpr int kButtonsTop = 104;
constexpr int kButtonPitch = 40;

OperatorCenter &formOperator()
{
    return *OperatorCenter::shareInstance();
}

QRgb rgbOf(const QColor &color)
{
    // Keeps the low 24 bits (red, green, blue) and drops the alpha byte.
    return color.rgb() & 0xffffff;
}

} // namespace

QString TWKExchangeViewController::exchangePath(int exchangeType)
{
    // PhoneTopUp gives "/finance/mobile_recharge"; any other type, bank card included, gives
    // "/finance/bank_recharge".
    return QStringLiteral("/finance/%1")
        .arg(exchangeType == ExchangeTexts::PhoneTopUp ? QStringLiteral("mobile_recharge")
                                                       : QStringLiteral("bank_recharge"));
}

void TWKExchangeViewController::setExchangeType(int exchangeType)
{
    m_exchangeType = exchangeType;
    // The guard's path has to follow the type, or a phone top-up would be guarded under the bank
    // path it was built with.
    m_exchangeWrite.setPath(exchangePath(exchangeType));
}

TWKExchangeViewController::TWKExchangeViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("exchangeForm"));
    // Defaults are set here so the form has amounts even when the presenter never calls the
    // setters.
    m_aryExchangeMoneyForAly = defaultBankAmounts();
    m_aryExchangeMoneyForPhone = defaultPhoneAmounts();
}

TWKExchangeViewController::~TWKExchangeViewController() = default;

QStringList TWKExchangeViewController::defaultBankAmounts()
{
    return {QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("300"), QStringLiteral("500")};
}

QStringList TWKExchangeViewController::defaultPhoneAmounts()
{
    return {QStringLiteral("50"), QStringLiteral("100")};
}

void TWKExchangeViewController::setAryExchangeMoneyForAly(const std::optional<QStringList> &amounts)
{
    // An unset list falls back to the defaults before filtering, so a set but empty list gives no
    // buttons while an unset one gives four.
    m_aryExchangeMoneyForAly = ExchangeTexts::offeredAmounts(amounts.value_or(defaultBankAmounts()));
}

void TWKExchangeViewController::setAryExchangeMoneyForPhone(const std::optional<QStringList> &amounts)
{
    m_aryExchangeMoneyForPhone = ExchangeTexts::offeredAmounts(amounts.value_or(defaultPhoneAmounts()));
}

QStringList TWKExchangeViewController::amounts() const
{
    // Every type other than PhoneTopUp reads the bank list, matching exchangePath.
    return m_exchangeType == ExchangeTexts::PhoneTopUp ? m_aryExchangeMoneyForPhone : m_aryExchangeMoneyForAly;
}

QList<StateButton *> TWKExchangeViewController::aryMoneyBts() const
{
    QList<StateButton *> buttons;
    // A button already destroyed comes out as nullptr, so the list keeps its index-to-button
    // order.
    for (const QPointer<StateButton> &button : m_aryMoneyBts)
        buttons.append(button.data());
    return buttons;
}

void TWKExchangeViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // 1 means no amount has been picked yet; the first selectMoney call inserts the fee line and
    // clears it to 0.
    m_buttonIsSelected = 1;
    initializedNavigationBar();
    creatSubviews();
    // Registered after the subviews exist, since memberRefreshed redraws the balance and tests the
    // chosen amount.
    NotificationCenter::defaultCenter().addObserver(this, kUserinfoRefreshNotification,
                                                    [this](const Notification &) { memberRefreshed(); });
}

void TWKExchangeViewController::initializedNavigationBar()
{
    const bool bank = m_exchangeType != ExchangeTexts::PhoneTopUp;
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, bank ? QStringLiteral("提现到银行卡") : QStringLiteral("话费充值"));
}

void TWKExchangeViewController::creatSubviews()
{
    const QRect screen = mainScreenBounds();
    const int width = screen.width();
    const bool bank = m_exchangeType != ExchangeTexts::PhoneTopUp;
    // 15-point text when getFontWithSystem is true, else 13; showBalance and showRules size their
    // text with the same rule.
    const qreal f = formOperator().getFontWithSystem() ? 15 : 13;

    m_mainScrol = new QVTouchScrollview(this);
    m_mainScrol->setObjectName(QStringLiteral("mainScrol"));
    // Starts at y 64, below the navigation bar, and fills the rest of the screen.
    m_mainScrol->setGeometry(0, 64, width, screen.height() - 64);
    m_mainScrol->setBackgroundColor(Palette::PageBackground);
    QWidget *content = m_mainScrol->contentView();

    // The account strip with its two hairlines.
    auto *strip = new QWidget(content);
    strip->setGeometry(0, 10, width, 44);
    fillBackground(strip, Qt::white);
    for (int y : {0, 43}) {
        auto *line = new QWidget(strip);
        line->setGeometry(0, y, width, 1);
        fillBackground(line, Palette::Hairline);
    }
    const QString accountTitle = bank ? QStringLiteral("已绑定的银行卡:") : QStringLiteral("您的手机号:");
    // The title's measured width decides where the read-only account field starts, so long titles
    // push the field right.
    const int titleWidth = qCeil(formOperator().textWidthForHeight(44, 15, accountTitle));
    addPlainLabel(strip, QRect(10, 0, titleWidth, 44), accountTitle, systemFontOfSize(15), Palette::SecondaryText);
    m_accountField = new QLineEdit(strip);
    m_accountField->setObjectName(QStringLiteral("accountField"));
    m_accountField->setGeometry(titleWidth + 10, 0, width - titleWidth - 20, 44);
    m_accountField->setFont(systemFontOfSize(15));
    m_accountField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: black; }"));
    // The field only displays the account: no focus and disabled.
    m_accountField->setFocusPolicy(Qt::NoFocus);
    m_accountField->setEnabled(false);
    if (bank) {
        const std::optional<bankCardModel> &card = UserInfo::shareInstance()->bankCardInfo();
        // No card, or a card without card_id, passes an empty string to maskedAccount.
        m_accountField->setText(ExchangeTexts::maskedAccount(card ? card->card_id.value_or(QString()) : QString()));
    } else {
        m_accountField->setText(phoneNum());
    }

    addPlainLabel(content, QRect(10, 64, width - 20, 30),
                  bank ? QStringLiteral("请选择提现金额：") : QStringLiteral("请选择充值金额："), systemFontOfSize(f),
                  Palette::DarkText);

    m_balanceLabel = new RichTextLabel(content);
    m_balanceLabel->setObjectName(QStringLiteral("balanceLabel"));
    m_balanceLabel->setFont(systemFontOfSize(13));
    m_balanceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Called once here to fill and place the label; memberRefreshed calls it again after each
    // refresh.
    showBalance();

    const QStringList offered = amounts();
    // Four columns with five 10-point gaps: on a 375-wide screen each button is (375 - 50) / 4 =
    // 81, so the row spans 4·81 + 5·10 = 374.
    const int buttonWidth = (width - 50) / 4;
    for (int i = 0; i < offered.size(); ++i) {
        auto *button = new StateButton(QStringLiteral("%1元").arg(offered.at(i)), content);
        button->setObjectName(QStringLiteral("moneyButton"));
        // Example: i = 5 sits in column 1 of row 1, at x = 10 + 91 = 101 and y = 104 + 40 = 144.
        button->setGeometry(10 + (buttonWidth + 10) * (i % 4), kButtonsTop + kButtonPitch * (i / 4), buttonWidth, 30);
        button->setBackgroundColor(Qt::white);
        button->setTitleColor(Qt::black);
        button->setTitleFont(systemFontOfSize(15));
        button->setCornerRadius(4);
        // The tag carries the index: selectMoney subtracts kMoneyTagBase, so tag 3002 is amount 2.
        button->setTag(kMoneyTagBase + i);
        connect(button, &StateButton::clicked, this, [this, button] { selectMoney(button); });
        m_aryMoneyBts.append(button);
    }

    // Without amounts the rules keep the place of one row of buttons.
    const int rows = offered.isEmpty() ? 1 : int((offered.size() - 1) / 4 + 1);
    // y0 is where the rules start: 4 amounts give one row and y0 = 144, while 5 amounts give two
    // rows and y0 = 184.
    const int y0 = kButtonsTop + kButtonPitch * rows;
    // Zero height at first; showRules sets the height from the measured text.
    m_titleLbl = addPlainLabel(content, QRect(10, y0, width - 20, 0), QString(), systemFontOfSize(f),
                               Palette::SecondaryText, QStringLiteral("titleLbl"));
    m_titleLbl->setWordWrap(true);
    showRules();

    m_sendBtn = new StateButton(bank ? QStringLiteral("确认提现") : QStringLiteral("立即充值"), content);
    m_sendBtn->setObjectName(QStringLiteral("sendBtn"));
    m_sendBtn->setGeometry(10, y0 + 50, width - 20, 44);
    m_sendBtn->setTitleColor(Qt::white);
    m_sendBtn->setTitleColor(Qt::white, StateButton::State::Disabled);
    m_sendBtn->setTitleFont(systemFontOfSize(17));
    m_sendBtn->setBackgroundColor(Palette::DisabledButton);
    m_sendBtn->setBackgroundColor(Palette::DisabledButton, StateButton::State::Disabled);
    m_sendBtn->setCornerRadius(4);
    // Disabled until an amount is picked and balanceTest finds that the balance covers it.
    m_sendBtn->setEnabled(false);
    connect(m_sendBtn, &StateButton::clicked, this, &TWKExchangeViewController::exchangeBtClicked);
    // Ties the send button to the write guard's held state.
    m_exchangeWrite.showHeldOn(m_sendBtn);

    // y0 + 114 is the send button's bottom (y0 + 50 + 44) plus the 20 it moves once the fee line
    // appears; the content stays at least one pixel taller than the scroll view.
    m_mainScrol->setContentSize(QSizeF(width, qMax(y0 + 114, m_mainScrol->height() + 1)));
    m_mainScrol->show();
}

void TWKExchangeViewController::showBalance()
{
    // Also reached from memberRefreshed, which can run before the view's subviews exist.
    if (!m_balanceLabel)
        return;
    const QString balance = amountText(money());
    const QString face = systemFontOfSize(13).family();
    m_balanceLabel->setMarkup(
        RichTextLabel::fontRun(QStringLiteral("账户余额"), face, 13, rgbOf(Palette::SecondaryText))
        + RichTextLabel::fontRun(balance, face, 13, Palette::Warning.rgb())
        + RichTextLabel::fontRun(QStringLiteral("金币(1金币=1元)"), face, 13, rgbOf(Palette::SecondaryText)));
    const qreal f = formOperator().getFontWithSystem() ? 15 : 13;
    // The markup's plain text, measured to size the label; it ends 10 from the right edge at y 64,
    // on the same row as the amount prompt.
    const QString balanceText = QStringLiteral("账户余额%1金币(1金币=1元)").arg(balance);
    const int balanceWidth = qCeil(formOperator().textWidthForHeight(30, f, balanceText));
    m_balanceLabel->setGeometry(mainScreenBounds().width() - 10 - balanceWidth, 64, balanceWidth, 30);
}

void TWKExchangeViewController::showRules()
{
    if (!m_titleLbl)
        return;
    const qreal f = formOperator().getFontWithSystem() ? 15 : 13;
    const QString rules = ExchangeTexts::rulesText(m_exchangeType, m_exc_count_used, m_exc_count_can);
    m_titleLbl->setText(rules);
    // Keeps the width set in creatSubviews and grows the height to fit the wrapped rules.
    m_titleLbl->resize(m_titleLbl->width(), qCeil(formOperator().textHeightForWidth(m_titleLbl->width(), f, rules)));
}

// The member's home data came back: the balance the service holds, and with it the test of the
// chosen amount. While a withdrawal settles (taken, or its outcome unknown), on this form or on
// one the member has left, this is its reload: the month's count is loaded again too, and the
// withdrawal stays held until both are shown.
void TWKExchangeViewController::memberRefreshed()
{
    showBalance();
    const QStringList offered = amounts();
    // m_selectedTag starts at 0, so the m_buttonIsSelected check is what proves the member has
    // picked an amount; a refreshed balance can then flip the send button either way.
    if (m_buttonIsSelected == 0 && m_sendBtn && m_selectedTag >= 0 && m_selectedTag < offered.size())
        balanceTest(offered.at(m_selectedTag));
    // Only while the guard is settling: ordinary refreshes update just the balance.
    if (m_exchangeWrite.state() == WriteGuard::State::Settling)
        reloadQuota();
}

// The month's count as the service has it. Quietly, under whatever text shows.
void TWKExchangeViewController::reloadQuota()
{
    // The withdrawal settles until this has ended, whatever its outcome.
    const std::shared_ptr<void> settling = m_exchangeWrite.settleAlso();
    // The same userid and phone_id pair that the withdrawal sends, signed by md5 before posting.
    QVariantMap parameters{{QStringLiteral("userid"), userID()}, {QStringLiteral("phone_id"), formOperator().udid()}};
    md5(parameters);
    // Both handlers hold 'settling', so the settle lasts until the reply or error has been handled
    // and the handlers are released.
    postPathForMember(
        this, QStringLiteral("/finance/get_recharge_info"), parameters,
        [settling](TWKExchangeViewController *screen, const ServiceEnvelope &reply) {
            if (!reply.isSuccess()) {
                // Runs before the screen check, so a forced logout still happens after the form
                // has closed.
                runForcedLogoutIfNeeded(reply);
                return;
            }
            if (!screen)
                return;
            const ExchangeReplies::RechargeInfo info = ExchangeReplies::rechargeInfo(reply);
            const bool phone = screen->m_exchangeType == ExchangeTexts::PhoneTopUp;
            // The counts for the form's own type; the other type's values in the reply are
            // ignored.
            screen->m_exc_count_can = phone ? info.latter_mobile_num : info.latter_bank_num;
            screen->m_exc_count_used = phone ? info.used_mobile_num : info.used_bank_num;
            screen->showRules();
        },
        [settling](TWKExchangeViewController *, const ServiceError &error) {
            qCWarning(lcExchange).noquote() << "get_recharge_info while a withdrawal settles:" << error.toString();
        });
}

void TWKExchangeViewController::selectMoney(StateButton *sender)
{
    // Tags outside the offered range are ignored, for example a button left from a longer list.
    const int index = sender->tag() - kMoneyTagBase;
    const QStringList offered = amounts();
    if (index < 0 || index >= offered.size())
        return;
    const int width = mainScreenBounds().width();
    // Computed from the button's title text, such as "100元", not from the amount list.
    const QString fee = ExchangeTexts::feeAmount(sender->title());
    if (m_buttonIsSelected == 1) {
        m_trueMoney = new RichTextLabel(m_mainScrol->contentView());
        m_trueMoney->setObjectName(QStringLiteral("trueMoney"));
        m_trueMoney->setFont(systemFontOfSize(14));
        // 20 high, not 15: a 14-point CJK line needs it, and the rules move down by 20 anyway.
        m_trueMoney->setGeometry(m_titleLbl->x(), m_titleLbl->y(), width, 20);
        m_trueMoney->show();
        // Rules and send button move down 20 together, making room for the fee line in the rules'
        // old place.
        m_titleLbl->move(m_titleLbl->x(), m_titleLbl->y() + 20);
        m_sendBtn->move(m_sendBtn->x(), m_sendBtn->y() + 20);
        m_buttonIsSelected = 0;
    }
    const QString face = systemFontOfSize(14).family();
    m_trueMoney->setMarkup(RichTextLabel::fontRun(QStringLiteral("实际扣除金额"), face, 14, 0x000000)
                           + RichTextLabel::fontRun(fee, face, 14, Palette::Warning.rgb())
                           + RichTextLabel::fontRun(QStringLiteral("金币"), face, 14, 0x000000));

    // Clears the previous button's border; on the first pick m_selectedTag is still 0, so button 0
    // is cleared whether or not it was picked.
    if (m_selectedTag >= 0 && m_selectedTag < m_aryMoneyBts.size() && m_aryMoneyBts.at(m_selectedTag))
        m_aryMoneyBts.at(m_selectedTag)->setBorder(0, Qt::transparent);
    m_selectedTag = index;
    sender->setBorder(1, Palette::Accent);
    // Each pick re-runs the balance test for the new amount.
    balanceTest(offered.at(index));
}

void TWKExchangeViewController::balanceTest(const QString &amount)
{
    const bool bank = m_exchangeType != ExchangeTexts::PhoneTopUp;
    if (!ExchangeTexts::balanceCovers(money(), amount)) {
        // Only the disabled-state title changes, so the text shows while the button is off.
        m_sendBtn->setTitle(QStringLiteral("金额不足"), StateButton::State::Disabled);
        setAccentButtonEnabled(m_sendBtn, false);
        return;
    }
    // Puts the form's own action title back for the disabled state once the balance is enough
    // again.
    m_sendBtn->setTitle(bank ? QStringLiteral("确认提现") : QStringLiteral("立即充值"), StateButton::State::Disabled);
    setAccentButtonEnabled(m_sendBtn, true);
}

void TWKExchangeViewController::exchangeBtClicked()
{
    exchangeNow();
}

void TWKExchangeViewController::exchangeNow()
{
    // One request per withdrawal: a second tap while the first is on its way, or while a lost
    // answer is being settled, would take the amount twice.
    if (m_exchangeWrite.isHeld())
        return;
    OperatorCenter &center = formOperator();
    const QStringList offered = amounts();
    // Without a valid pick nothing is sent and no overlay is shown.
    if (m_selectedTag < 0 || m_selectedTag >= offered.size())
        return;
    if (!center.isCurrentNetWorkAvailable()) {
        StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
        return;
    }
    // The busy overlay is dismissed by each reply path except the forced logout path.
    StatusOverlay::show();
    const QString amount = offered.at(m_selectedTag);
    // The value sent may differ from the shown amount; the success handler lowers the balance by
    // this sent value.
    const QString sent = ExchangeTexts::sentMoney(amount);
    const bool bank = m_exchangeType != ExchangeTexts::PhoneTopUp;
    QVariantMap parameters{
        {QStringLiteral("money"), sent},
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("phone_id"), center.udid()},
    };
    if (bank) {
        // A card record without its binding id sends an empty one; the service refuses it.
        const std::optional<bankCardModel> &card = UserInfo::shareInstance()->bankCardInfo();
        parameters.insert(QStringLiteral("bind_bank_id"), card ? card->bind_id.value_or(QString()) : QString());
    }
    // Runs after bind_bank_id has been inserted, so it sees the full parameter map.
    md5(parameters);
    const QString path = exchangePath(m_exchangeType);
    // Type, sent money and amount are copied into the handler, which may run with the screen
    // already gone.
    const int type = m_exchangeType;
    const int exchangeMoney = replyInt(amount);
    // Bound to the member state: the balance falls and a forced logout happens even when the
    // member has left the form meanwhile.
    postPathForMember(
        this, m_exchangeWrite, path, parameters,
        [sentMoney = sent, exchangeType = type, exchangeMoney](TWKExchangeViewController *screen,
                                                               const ServiceEnvelope &reply) {
            if (reply.isSuccess()) {
                StatusOverlay::dismiss();
                // Here, not later: the form takes taps again once this handler has run, and by then
                // the result page is on its way.
                UserInfo *member = UserInfo::shareInstance();
                // Lowers the stored balance locally by the sent amount; the guard's member-home
                // reload later brings the service's figure.
                member->setMoney(member->money() - double(replyFloat(sentMoney)));
                // The presenter's callback may close the form.
                const QPointer<TWKExchangeViewController> alive(screen);
                if (screen && screen->usuaBlock())
                    screen->usuaBlock()();
                NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("NewTradeNotification"));
                // With no navigation controller left, nothing is pushed, but the balance and the
                // notification are already done.
                NavigationController *navigation = alive ? alive->navigationController() : nullptr;
                if (!navigation)
                    return;
                auto *result = new TWKExchangeDetailViewController;
                result->setExchangeType(exchangeType);
                result->setExchangeMoney(exchangeMoney);
                navigation->pushViewController(result, true);
                return;
            }
            // A reply that forces logout ends here, before the overlay or any alert.
            if (runForcedLogoutIfNeeded(reply))
                return;
            StatusOverlay::dismiss();
            qCInfo(lcExchange).noquote() << "the withdrawal was refused:" << reply.code();
            if (reply.hasMessage()) {
                const QString message = reply.message();
                // The service's message is shown in an alert on the main thread; without one, a
                // generic failure status shows instead.
                dispatchMain([message] { AlertView::showAlert(QString(), message); });
                return;
            }
            StatusOverlay::showErrorWithStatus(FailureTexts::ServiceFailed, 1.0);
        },
        [](TWKExchangeViewController *, const ServiceError &error) {
            qCWarning(lcExchange).noquote() << "recharge:" << error.toString();
            // The balance and the month's count come back with the guard's reload.
            StatusOverlay::dismissWithError(FailureTexts::PoorNetwork, StatusOverlay::kDefaultDelay);
        });
}
