#include "earnings/bindbankcardviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/areaviewcontroller.h"
#include "earnings/banknameviewcontroller.h"
#include "earnings/logging.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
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
#include "platform/notificationcenter.h"

#include <QLabel>
#include <QtMath>

#include <algorithm>

namespace {

OperatorCenter &operatorCenter()
{
    return *OperatorCenter::shareInstance();
}

const QString kNameNotChinese = QStringLiteral("抱歉，银行卡持有人仅支持中文!");
constexpr int kCardLimit = 22; // the last place a character may go: 19 digits and 4 blanks
constexpr int kRowHeight = 44;
constexpr int kRowPitch = 45;
constexpr int kNameRowTop = 145;
constexpr int kCardRowTop = 190;

// The member's card record when it was rejected (state 2), which a new binding replaces.
std::optional<bankCardModel> rejectedCard()
{
    const std::optional<bankCardModel> &card = UserInfo::shareInstance()->bankCardInfo();
    if (card && replyInt(card->state.value_or(QString())) == 2)
        return card;
    return std::nullopt;
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// First four, "****", last three: how a bound card number is shown.
QString maskedCardNumber(const QString &number)
{
    if (number.size() < 16)
        return number;
    return number.left(4) + QStringLiteral("****") + number.right(3);
}

// The holder's first character (a whole character, even outside the 16-bit range) and "**".
QString maskedHolder(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("**");
    const int first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + QStringLiteral("**");
}

QString reasonsText(const std::optional<QString> &reasons)
{
    QString text = QStringLiteral("审核不通过原因:");
    if (!reasons)
        return text;
    const QStringList parts = reasons->split(QLatin1Char(';'));
    for (qsizetype i = 0; i < parts.size(); ++i)
        text += QStringLiteral("\n%1.%2").arg(i).arg(parts.at(i));
    return text;
}

} // namespace

BindBankCardViewController::BindBankCardViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("bindBankCard"));
}

BindBankCardViewController::~BindBankCardViewController() = default;

BankNameViewController *BindBankCardViewController::bank() const
{
    return m_bank.data();
}

AreaViewController *BindBankCardViewController::area() const
{
    return m_area.data();
}

void BindBankCardViewController::changeBankCardState(StateBlock block)
{
    if (block)
        m_stateBlock = std::move(block);
}

void BindBankCardViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    initializedNavigationBar();
    m_openedWith = UserInfo::shareInstance()->bankCardInfo();
    // The record decides this face; stateResult only makes the form read-only.
    if (rejectedCard())
        creatNoPassSubviews();
    else
        creatSubviews();
    NotificationCenter::defaultCenter().addObserver(this, kUserinfoRefreshNotification,
                                                    [this](const Notification &) { memberRefreshed(); });
}

void BindBankCardViewController::memberRefreshed()
{
    // Only the reload that settles a binding (taken, or its outcome unknown) says anything about
    // it, whether this screen sent it or one the member left meanwhile: a binding the screen did
    // not have when it opened (a card that is not refused) is shown as the service holds it.
    if (m_bindWrite.state() != WriteGuard::State::Settling || m_wentOn)
        return;
    const std::optional<bankCardModel> &card = UserInfo::shareInstance()->bankCardInfo();
    if (!card || text(card->state) == QLatin1String("2"))
        return;
    if (m_openedWith && text(m_openedWith->card_id) == text(card->card_id)
        && text(m_openedWith->state) == text(card->state))
        return;
    m_wentOn = true;
    qCInfo(lcBankCard) << "a binding whose outcome this screen did not see was taken";
    // Once the failure text has gone: the presenter then shows the card as the service holds it.
    const QPointer<BindBankCardViewController> self(this);
    StatusOverlay::whenTextGone(this, [self] {
        if (self && self->m_stateBlock)
            self->m_stateBlock();
        if (self)
            self->leave();
    });
}

void BindBankCardViewController::initializedNavigationBar()
{
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("绑定银行卡"));
}

void BindBankCardViewController::creatSubviews()
{
    const QRect screen = mainScreenBounds();
    const int width = screen.width();
    m_scrollView = new QVTouchScrollview(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setGeometry(0, 64, width, screen.height() - 64);
    m_scrollView->setBackgroundColor(Palette::PageBackground);
    m_scrollView->setContentSize(QSizeF(0, screen.height() - 64));
    m_scrollView->setTouchDelegate(this);
    QWidget *content = m_scrollView->contentView();

    const int titleWidth = qRound(operatorCenter().textWidthForHeight(20, 15, QStringLiteral("开户行支行")));
    const QStringList titles{QStringLiteral("开户行"), QStringLiteral("开户行城市"), QStringLiteral("开户行支行"),
                             QStringLiteral("持卡人姓名"), QStringLiteral("银行卡号")};
    const char *const rowNames[] = {"bankRow", "cityRow", "branchRow"};
    const QRect valueFrame(titleWidth + 20, 10, width - 30 - titleWidth, 20);
    for (int i = 0; i < titles.size(); ++i) {
        auto *row = new QWidget(content);
        row->setGeometry(0, 10 + kRowPitch * i, width, kRowHeight);
        fillBackground(row, Qt::white);
        addPlainLabel(row, QRect(10, 10, titleWidth, 20), QString(), systemFontOfSize(13))->setText(titles.at(i));
        switch (i) {
        case 0:
            m_bankName =
                addPlainLabel(row, valueFrame, QString(), systemFontOfSize(15), QColor(), QStringLiteral("bankName"));
            break;
        case 1:
            m_bankCity =
                addPlainLabel(row, valueFrame, QString(), systemFontOfSize(15), QColor(), QStringLiteral("bankCity"));
            break;
        case 2:
            m_sonBank = addPlainLabel(row, QRect(titleWidth + 20, 0, width - 50 - titleWidth, kRowHeight), QString(),
                                      systemFontOfSize(15), QColor(), QStringLiteral("sonBank"));
            m_sonBank->setWordWrap(true);
            break;
        case 3:
            m_nameTfd = addField(row, valueFrame, "nameTfd");
            break;
        default:
            m_cardNumber = addField(row, valueFrame, "cardNumber");
            // No number pad on a desktop: the field takes digits only.
            m_cardNumber->setDigitsOnly(true);
            break;
        }
        if (i > 2 || m_stateResult)
            continue;
        auto *arrow = new QLabel(row);
        arrow->setGeometry(width - 30, 10, 20, 20);
        arrow->setPixmap(bundleImage(QStringLiteral("arrow")));
        arrow->setScaledContents(true);
        auto *control = new StateButton(row);
        control->setObjectName(QLatin1String(rowNames[i]));
        control->setGeometry(0, 0, width, kRowHeight);
        control->setTag(kBankTag + i);
        connect(control, &StateButton::clicked, this, [this, control] { getBankInfo(control->tag()); });
    }

    m_saveButton = addAccentButton(QStringLiteral("保存"), content, QRect(10, 245, width - 20, 44));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(m_saveButton, &StateButton::clicked, this, &BindBankCardViewController::saveAction);
    m_bindWrite.showHeldOn(m_saveButton);

    if (m_stateResult)
        fillReadOnly();
    m_scrollView->show();
}

FormTextField *BindBankCardViewController::addField(QWidget *row, const QRect &geometry, const char *name)
{
    auto *field = new FormTextField(row);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    field->setFont(systemFontOfSize(15));
    // Plain text on the white row; a read-only field keeps its text dark.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: black; }"));
    field->setDelegate(this);
    return field;
}

void BindBankCardViewController::fillReadOnly()
{
    const bankCardModel card = UserInfo::shareInstance()->bankCardInfo().value_or(bankCardModel());
    m_bankName->setText(text(card.bank_name));
    m_bankCity->setText(text(card.city));
    m_sonBank->setText(text(card.kid_bank_name));
    m_nameTfd->setText(text(card.realname));
    m_cardNumber->setText(maskedCardNumber(text(card.card_id)));
    m_nameTfd->setEnabled(false);
    m_cardNumber->setEnabled(false);
    m_saveButton->setEnabled(false);
}

void BindBankCardViewController::creatNoPassSubviews()
{
    const int width = mainScreenBounds().width();
    const bankCardModel card = rejectedCard().value_or(bankCardModel());

    auto *row = new QWidget(this);
    row->setGeometry(0, 74, width, kRowHeight);
    fillBackground(row, Qt::white);
    const QString cardId = text(card.card_id);
    const QString holder = maskedHolder(text(card.realname));
    const QString bankAndTail = QStringLiteral("(%1 : 尾号%2)").arg(text(card.bank_name), cardId.right(4));
    QLabel *state = addPlainLabel(row, QRect(width - 100, 0, 90, kRowHeight), QString(), systemFontOfSize(15));
    state->setObjectName(QStringLiteral("noPassState"));
    state->setText(QStringLiteral("审核不通过"));
    state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    state->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::Warning.name()));

    // Two colours in one line; the runs escape the reply's texts. A line too long for the room
    // left of the state ends in "…" there.
    auto *title = new RichTextLabel(row);
    title->setObjectName(QStringLiteral("noPassTitle"));
    title->setFont(systemFontOfSize(15));
    const QString face = systemFontOfSize(15).family();
    title->setMarkup(RichTextLabel::fontRun(holder, face, 15, Palette::DarkText.rgb())
                     + RichTextLabel::fontRun(bankAndTail, face, 15, Palette::SecondaryText.rgb()));
    const int titleWidth = qRound(operatorCenter().textWidthForHeight(44, 15, holder + bankAndTail));
    title->setGeometry(10, 0, std::min(titleWidth, state->x() - 10 - 10), kRowHeight);

    const QString reasons = reasonsText(card.reasons);
    const int height = qCeil(operatorCenter().textHeightForWidth(width - 20, 15, reasons));
    auto *panel = new QWidget(this);
    panel->setGeometry(0, 109, width, height + 10);
    fillBackground(panel, Qt::white);
    QLabel *reasonsLabel = addPlainLabel(panel, QRect(10, 0, width - 20, height + 10), QString(), systemFontOfSize(15));
    reasonsLabel->setObjectName(QStringLiteral("noPassReasons"));
    reasonsLabel->setWordWrap(true);
    reasonsLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::SecondaryText.name()));
    reasonsLabel->setText(reasons);

    StateButton *again = addAccentButton(QStringLiteral("重新绑定"), this, QRect(10, height + 128, width - 20, 44));
    again->setObjectName(QStringLiteral("rebindButton"));
    connect(again, &StateButton::clicked, this, &BindBankCardViewController::rebind);
    for (QWidget *widget : {row, panel, static_cast<QWidget *>(again)})
        widget->show();
}

void BindBankCardViewController::rebind()
{
    // Everything but the top bar goes, the white strip too; the bar's line and badges live
    // beside it and stay with it.
    const QList<QWidget *> keep{m_navigationBar, m_navigationBar->bottomLine(), m_navigationBar->leftBadge(),
                                m_navigationBar->rightBadge(), m_area.data()};
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (keep.contains(child))
            continue;
        child->hide();
        child->deleteLater();
    }
    m_stateResult = false;
    creatSubviews();
}

void BindBankCardViewController::getBankInfo(int tag)
{
    // A choice made while the binding is held would not be the one on its way.
    if (m_bindWrite.isHeld() || m_wentOn)
        return;
    QPointer<BindBankCardViewController> guard(this);
    switch (tag) {
    case kBankTag: {
        m_bank = new BankNameViewController;
        m_bank->getBankName([guard](const QString &name, const QString &number) {
            if (guard)
                guard->bankChosen(name, number);
        });
        pushPicker(m_bank);
        break;
    }
    case kCityTag:
        if (!m_area) {
            m_area = new AreaViewController(this);
            m_area->hide();
            m_area->setHidesBottomBarWhenPushed(true);
            m_area->citySelectedBlock([guard](const QString &province, const QString &city) {
                if (guard)
                    guard->cityChosen(province, city);
            });
        }
        pushPicker(m_area);
        break;
    case kBranchTag: {
        const bool noBank = m_bankName->text().isEmpty();
        const bool noCity = m_bankCity->text().isEmpty();
        if (noBank && noCity) {
            AlertView::showAlert(QString(), QStringLiteral("开户行和开户行所在城市不能为空！"));
            return;
        }
        if (noBank) {
            AlertView::showAlert(QString(), QStringLiteral("开户行名称不能为空！"));
            return;
        }
        if (noCity) {
            AlertView::showAlert(QString(), QStringLiteral("开户行所在城市不能为空！"));
            return;
        }
        m_bank = new BankNameViewController;
        m_bank->setIsSonBank(true);
        m_bank->getBankName([guard](const QString &name, const QString &branchId) {
            if (guard)
                guard->branchChosen(name, branchId);
        });
        m_bank->setBankNum(m_bankNum);
        m_bank->setBankName(m_bankName->text());
        m_bank->setProvince(m_province);
        m_bank->setCity(m_city);
        m_bank->setHidesBottomBarWhenPushed(true);
        pushPicker(m_bank);
        break;
    }
    default:
        break;
    }
}

void BindBankCardViewController::pushPicker(CustomViewController *picker)
{
    NavigationController *navigation = navigationController();
    if (!navigation) {
        qCWarning(lcBankCard) << "no navigation stack to push a picker onto";
        if (picker != m_area)
            picker->deleteLater();
        return;
    }
    if (picker == m_area)
        keepAreaPicker();
    navigation->pushViewController(picker, true);
}

void BindBankCardViewController::keepAreaPicker()
{
    if (NavigationController *navigation = navigationController())
        connect(navigation, &NavigationController::didShowViewController, this,
                &BindBankCardViewController::takeBackAreaPicker, Qt::UniqueConnection);
}

void BindBankCardViewController::takeBackAreaPicker(NavigationController *navigation)
{
    // The stack deletes a screen once it has been popped, unless it has found another parent by
    // then: the city picker comes back to this screen and is pushed again next time.
    if (!m_area || navigation->viewControllers().contains(m_area) || m_area->parentWidget() != navigation)
        return;
    m_area->setParent(this);
    m_area->hide();
}

void BindBankCardViewController::bankChosen(const QString &name, const QString &number)
{
    if (operatorCenter().isCurrentStringA(m_bankNum, number))
        return;
    m_bankName->setText(name);
    m_bankNum = number;
    m_bankCity->setText(QString());
    m_sonBank->setText(QString());
    m_province = QString();
    m_city = QString();
    m_bank_id = QString();
}

void BindBankCardViewController::cityChosen(const QString &province, const QString &city)
{
    m_bankCity->setText(province + QLatin1Char(' ') + city);
    m_province = province;
    m_city = city;
}

void BindBankCardViewController::branchChosen(const QString &name, const QString &branchId)
{
    m_sonBank->setText(name);
    m_bank_id = branchId;
}

bool BindBankCardViewController::isSmallDevice() const
{
    const QString model = operatorCenter().platformType();
    return model.contains(QLatin1String("iPhone 4")) || model.contains(QLatin1String("iPhone 5"));
}

void BindBankCardViewController::resetScrollView()
{
    m_scrollView->setContentSize(QSizeF(0, mainScreenBounds().height() - 64));
    m_scrollView->setContentOffset(QPointF(0, 0));
}

void BindBankCardViewController::didBeginEditing(FormTextField *field)
{
    // The keyboard covers the lower rows of a small phone: the row being edited moves up.
    const bool lifted = isSmallDevice() && (field == m_nameTfd || field == m_cardNumber);
    if (!lifted) {
        resetScrollView();
        return;
    }
    const int top = field == m_nameTfd ? kNameRowTop : kCardRowTop;
    m_scrollView->setContentSize(QSizeF(0, top + mainScreenBounds().height()));
    m_scrollView->setContentOffset(QPointF(0, top));
}

void BindBankCardViewController::didEndEditing(FormTextField *field)
{
    if (isSmallDevice())
        resetScrollView();
    if (field != m_nameTfd)
        return;
    const QString name = operatorCenter().replaceWhiteSpaceAndNewLine(field->text());
    if (operatorCenter().isCurrentStringAvailable(name) && !operatorCenter().isCurrentIsChinese(name)) {
        field->setText(QString());
        StatusOverlay::show();
        StatusOverlay::dismissWithError(kNameNotChinese, 1.0);
    }
}

bool BindBankCardViewController::shouldChangeCharactersInRange(FormTextField *field, TextRange range,
                                                               const QString &replacement)
{
    if (field != m_cardNumber)
        return true;
    const QString current = field->text();
    const bool accepted = range.location <= kCardLimit;
    const bool groupEnds =
        (range.location + 1) % 5 == 0 && !replacement.isEmpty() && range.location + range.length <= current.size();
    if (!groupEnds)
        return accepted;
    // The blank joins the end of the text before the change; typed at the end, the digits
    // follow the blank.
    if (range.location == current.size()) {
        field->setText(current + QLatin1Char(' ') + (accepted ? replacement : QString()));
        return false;
    }
    field->setText(current + QLatin1Char(' '));
    return accepted;
}

bool BindBankCardViewController::shouldReturn(FormTextField *field)
{
    field->resignFirstResponder();
    return true;
}

void BindBankCardViewController::scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *)
{
    m_nameTfd->resignFirstResponder();
    m_cardNumber->resignFirstResponder();
    resetScrollView();
}

void BindBankCardViewController::showCheckAlert(const QString &message, FormTextField *focusAfter)
{
    // The alert takes the keyboard while it shows. Closing it gives the keyboard to the field
    // the check names, or back to the field that had it (no other, whatever the focus chain says).
    QPointer<FormTextField> editing;
    for (FormTextField *field : {m_nameTfd.data(), m_cardNumber.data()}) {
        if (field && field->isEditing())
            editing = field;
    }
    QPointer<FormTextField> target(focusAfter ? focusAfter : editing.data());
    QPointer<BindBankCardViewController> guard(this);
    AlertView::showAlert(QString(), message, QStringLiteral("确定"), {}, [guard, target](int) {
        if (target) {
            target->becomeFirstResponder();
            return;
        }
        if (!guard)
            return;
        for (FormTextField *field : {guard->m_nameTfd.data(), guard->m_cardNumber.data()}) {
            if (field)
                field->resignFirstResponder();
        }
    });
}

bool BindBankCardViewController::formPassesChecks()
{
    OperatorCenter &center = operatorCenter();
    if (!center.isCurrentStringAvailable(m_sonBank->text())) {
        showCheckAlert(QStringLiteral("开户支行不能为空！"));
        return false;
    }
    if (!center.isCurrentStringAvailable(m_nameTfd->text())) {
        showCheckAlert(QStringLiteral("无效的持卡人姓名！"), m_nameTfd);
        return false;
    }
    if (!center.isCurrentIsChinese(center.availableString(m_nameTfd->text()))) {
        m_nameTfd->setText(QString());
        showCheckAlert(kNameNotChinese, m_nameTfd);
        return false;
    }
    const QString card = center.replaceWhiteSpaceAndNewLine(m_cardNumber->text());
    if (!center.isCurrentBankcardNoAvailable(card, m_bankName->text()) || !center.isCurrentStringAvailable(card)) {
        showCheckAlert(QStringLiteral("无效的银行卡号码！"), m_cardNumber);
        return false;
    }
    return true;
}

void BindBankCardViewController::saveAction()
{
    // One binding at a time: a second tap while the first is on its way, or while a lost answer
    // is being settled, sends nothing.
    if (m_wentOn)
        return;
    if (m_bindWrite.isHeld() || !formPassesChecks())
        return;
    OperatorCenter &center = operatorCenter();
    const std::optional<bankCardModel> rejected = rejectedCard();
    StatusOverlay::show();
    QVariantMap parameters{
        {QStringLiteral("phone_id"), center.udid()},
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("realname"), center.availableString(m_nameTfd->text())},
        {QStringLiteral("card_id"), center.replaceWhiteSpaceAndNewLine(m_cardNumber->text())},
        // A choice never handed back (a bank or branch without its number) goes as empty text.
        {QStringLiteral("bank_id"), m_bank_id},
        {QStringLiteral("bank_num"), m_bankNum},
        {QStringLiteral("bank_name"), m_bankName->text()},
        {QStringLiteral("kid_bank_name"), m_sonBank->text()},
        {QStringLiteral("province"), m_province},
        {QStringLiteral("city"), m_city},
        {QStringLiteral("operate_type"), rejected ? QStringLiteral("2") : QStringLiteral("1")},
    };
    md5(parameters);
    // The binding it replaces travels outside the signature.
    if (rejected)
        parameters.insert(QStringLiteral("bind_id"), text(rejected->bind_id));
    // Bound to the member state: the refresh after a binding and a forced logout happen even
    // when the member has left this screen meanwhile.
    postPathForMember(
        this, m_bindWrite, QStringLiteral("user/bind_bank"), parameters,
        [](BindBankCardViewController *screen, const ServiceEnvelope &reply) {
            if (reply.isSuccess(ServiceEnvelope::Match::Exact)) {
                // The member state is loaded again by the write's hold.
                StatusOverlay::dismissWithSuccess(QStringLiteral("绑定成功"), 1.2);
                if (!screen)
                    return;
                // The screen leaves: no tap binds again on the way out.
                screen->m_bindWrite.keepHeld();
                // The completion may close the screen.
                const QPointer<BindBankCardViewController> alive(screen);
                if (screen->m_stateBlock)
                    screen->m_stateBlock();
                if (alive)
                    alive->leave();
                return;
            }
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcBankCard).noquote() << "the binding was refused:" << reply.code();
            StatusOverlay::dismissWithError(reply.hasMessage() ? reply.message() : FailureTexts::PoorNetwork, 1.4);
        },
        [](BindBankCardViewController *, const ServiceError &error) {
            qCWarning(lcBankCard).noquote() << "bind_bank:" << error.toString();
            // A binding that did not go through says so: the member would otherwise take it for done.
            StatusOverlay::dismissWithError(FailureTexts::PoorNetwork, 1.4);
        });
}

void BindBankCardViewController::leave()
{
    leaveKeepingOverlay(this);
}
