/*
 * Runs the QQ binding screen. viewDidLoad reads the member's stored record and builds one of two
 * scroll views, which initMainScrol and initNoPassScrol rebuild from scratch whenever the view
 * changes. doneAction either clears a shown record to an empty form, setting the reset flag so the
 * next binding goes as operate type "2", or checks the typed number and hands it to sendBinding.
 * The request is tied to m_bindWrite, which keeps a second send out. On success the member's
 * record is replaced and the screen goes back a second later. memberRefreshed watches member
 * reloads and redraws only when a settling binding brought a different record.
 */
#include "me/twkbindqqviewcontroller.h"

#include "account/accountform.h"
#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/replyvalues.h"
#include "foundation/service/requestsigner.h"
#include "foundation/service/serviceenvelope.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "me/logging.h"
#include "me/profilereplies.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QtMath>

namespace {

const QString kBindQQPath = QStringLiteral("/user/bind_qq");
const QString kBindQQServerDown = QStringLiteral("服务器挂了吗？");
const QString kQQStateFace = QStringLiteral("HelveticaNeue-Light");
constexpr int kQQStateTop = 120;

QString qqStateRun(const QString &text, QRgb color)
{
    // One run of text in the light face at 16 points and the given colour.
    return RichTextLabel::fontRun(text, kQQStateFace, 16, color);
}

// The state's own text and the height of its label; none for a state the service never sends.
std::optional<std::pair<QString, int>> qqStateText(const qqInfoModel &record)
{
    // Missing reasons read as empty, so states 2 and 3 still show their heading followed by a
    // space.
    const QString reasons = record.reasons.value_or(QString());
    // The state arrives as text; an absent one is read as an empty string before the conversion.
    switch (replyInt(record.state.value_or(QString()))) {
    case 0:
        return std::make_pair(QStringLiteral("待审核 "), 50);
    case 1:
        return std::make_pair(QStringLiteral("已审核通过 "), 50);
    case 2:
        // States carrying reasons get a label of 100 rather than 50, leaving room for wrapped
        // text.
        return std::make_pair(QStringLiteral("审核未通过的原因,") + reasons + QLatin1Char(' '), 100);
    case 3:
        return std::make_pair(QStringLiteral("冻结的原因,") + reasons + QLatin1Char(' '), 100);
    default:
        return std::nullopt;
    }
}

} // namespace

TWKBindQQViewController::TWKBindQQViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("bindQQ"));
    setTitle(QStringLiteral("绑定QQ号码"));
}

TWKBindQQViewController::~TWKBindQQViewController() = default;

TWKBindQQViewController::View TWKBindQQViewController::viewFor(const std::optional<qqInfoModel> &record)
{
    // Only state 2 leads to the rejected view; no record, states 0, 1 and 3, and any unknown state
    // get the form.
    if (record && replyInt(record->state.value_or(QString())) == 2)
        return View::Rejected;
    return View::Form;
}

QString TWKBindQQViewController::stateMarkup(const qqInfoModel &record)
{
    QString markup = qqStateRun(QStringLiteral("审核状态: "), Palette::Caption.rgb());
    // For an unknown state the markup is the heading alone.
    if (const auto state = qqStateText(record))
        markup += qqStateRun(state->first, Palette::Warning.rgb());
    return markup;
}

QString TWKBindQQViewController::reasonsText(const std::optional<QString> &reasons)
{
    QString text = QStringLiteral("审核不通过原因:");
    if (!reasons)
        return text;
    // The separator is the localised ";" of the phone, which no translation here changes.
    const QString separator = QCoreApplication::translate("TWKBindQQViewController", ";");
    // Example with reasons "a;b": the pieces are "a" and "b", and the text becomes
    // "审核不通过原因:\n0.a\n1.b". An empty reasons string still yields one empty piece, so the text ends
    // in "\n0.".
    const QStringList pieces = reasons->split(separator);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        text += QStringLiteral("\n%1.").arg(i) + pieces.at(i);
    return text;
}

void TWKBindQQViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Qt::white);
    m_navigationBar = addBackNavigationBar(this, title());
    m_qqInfoModel = UserInfo::shareInstance()->qqInfo();
    // This keeps the opening record for memberRefreshed to compare against after doneAction has
    // cleared m_qqInfoModel.
    m_openedWith = m_qqInfoModel;
    if (viewFor(m_qqInfoModel) == View::Rejected)
        initNoPassScrol();
    else
        initMainScrol();
    NotificationCenter::defaultCenter().addObserver(this, kUserinfoRefreshNotification,
                                                    [this](const Notification &) { memberRefreshed(); });
}

void TWKBindQQViewController::memberRefreshed()
{
    // Only the reload that settles a binding (taken, or its outcome unknown) says anything about
    // it, whether this screen sent it or one the member left meanwhile: a screen showing a
    // binding shows the one the service holds, and the form a binding it did not have when it
    // opened.
    if (m_bindWrite.state() != WriteGuard::State::Settling)
        return;
    const std::optional<qqInfoModel> record = UserInfo::shareInstance()->qqInfo();
    const auto sameBinding = [](const qqInfoModel &a, const qqInfoModel &b) {
        return a.qq.value_or(QString()) == b.qq.value_or(QString())
               && a.state.value_or(QString()) == b.state.value_or(QString());
    };
    // Once "重新输入" has cleared the shown record, the comparison falls back to the record the screen
    // opened with. A reload that brings that same binding back then leaves the form and its typed
    // text alone.
    const std::optional<qqInfoModel> &known = m_qqInfoModel ? m_qqInfoModel : m_openedWith;
    // A reload without a record, or with the same number and state, changes nothing. A different
    // record replaces the shown one and rebuilds the view it calls for.
    if (!record || (known && sameBinding(*record, *known)))
        return;
    m_qqInfoModel = record;
    if (viewFor(m_qqInfoModel) == View::Rejected)
        initNoPassScrol();
    else
        initMainScrol();
}

void TWKBindQQViewController::viewDidAppear(bool animated)
{
    CustomViewController::viewDidAppear(animated);
    // Focus goes only to an empty form; a form showing a record refuses editing through
    // shouldBeginEditing.
    if (m_view == View::Form && !m_qqInfoModel && m_qqNumberFD)
        m_qqNumberFD->becomeFirstResponder();
}

void TWKBindQQViewController::newScrollView()
{
    // The old view is hidden at once and deleted later, because this can run inside the click of a
    // button it contains.
    if (m_scrollView) {
        m_scrollView->hide();
        m_scrollView->deleteLater();
    }
    // The QPointers to the old field and button become null once the old view is actually deleted.
    m_scrollView = AccountForm::addFormScrollView(this, this, QStringLiteral("scrollView"));
    m_scrollView->show();
}

StateButton *TWKBindQQViewController::addButton(const QString &title, int y)
{
    StateButton *button =
        addAccentButton(title, m_scrollView->contentView(), QRect(10, y, mainScreenBounds().width() - 20, 44));
    button->setObjectName(QStringLiteral("sendBt"));
    connect(button, &StateButton::clicked, this, &TWKBindQQViewController::doneAction);
    // Every rebuilt button is handed to m_bindWrite again, since the previous one goes away with
    // the old scroll view.
    m_bindWrite.showHeldOn(button);
    button->show();
    return button;
}

void TWKBindQQViewController::initMainScrol()
{
    m_view = View::Form;
    newScrollView();
    QWidget *content = m_scrollView->contentView();
    const int w = mainScreenBounds().width();

    addPlainLabel(content, QRect(10, 0, w - 20, 50), QStringLiteral("为了方便平台联系您，请输入常用的QQ"),
                  systemFontOfSize(15))
        ->show();

    m_qqNumberFD = new FormTextField(content);
    m_qqNumberFD->setObjectName(QStringLiteral("qqNumberFD"));
    // Its side borders lie just outside the screen.
    m_qqNumberFD->setGeometry(-1, 50, w + 2, 50);
    m_qqNumberFD->setBorder(1, Palette::Hairline, 0, Qt::white);
    m_qqNumberFD->setTextMargins(10, 0, 0, 0);
    m_qqNumberFD->setFont(systemFontOfSize(15));
    m_qqNumberFD->setPlaceholderText(QStringLiteral("输入QQ号"));
    m_qqNumberFD->setClearButtonMode(FormTextField::ClearButtonMode::WhileEditing);
    // Digits only here; the length cap of kMaximumLength is kept by shouldChangeCharactersInRange.
    m_qqNumberFD->setDigitsOnly(true);
    m_qqNumberFD->setDelegate(this);
    m_qqNumberFD->show();

    int buttonY = kQQStateTop;
    if (m_qqInfoModel) {
        const auto state = qqStateText(*m_qqInfoModel);
        // The button sits below the state label: at 170 for states 0 and 1, at 220 for states 2
        // and 3, and at 170 for an unknown state. Without a record it sits at 120.
        const int labelHeight = state ? state->second : 50;
        auto *stateLabel = new RichTextLabel(content);
        stateLabel->setObjectName(QStringLiteral("stateLabel"));
        stateLabel->setWordWrap(true);
        stateLabel->setGeometry(5, kQQStateTop, w - 10, labelHeight);
        stateLabel->setMarkup(stateMarkup(*m_qqInfoModel));
        stateLabel->show();
        buttonY += labelHeight;
        // The record's number is shown, but the field stays read-only while a record is held.
        m_qqNumberFD->setText(m_qqInfoModel->qq.value_or(QString()));
    }
    // On a record the button clears it in doneAction; on an empty form it sends the binding.
    m_sendBt = addButton(m_qqInfoModel ? QStringLiteral("重新输入") : QStringLiteral("保存"), buttonY);
    // When the screen is not visible yet, viewDidAppear gives the focus instead.
    if (!m_qqInfoModel && isVisible())
        m_qqNumberFD->becomeFirstResponder();
}

void TWKBindQQViewController::initNoPassScrol()
{
    m_view = View::Rejected;
    newScrollView();
    // The rejected view has no field; clearing the pointer now keeps doneAction and
    // scrollViewTouchesBegan off the old field before it is deleted.
    m_qqNumberFD = nullptr;
    QWidget *content = m_scrollView->contentView();
    const int w = mainScreenBounds().width();

    auto *row = new QWidget(content);
    row->setGeometry(0, 20, w, 44);
    fillBackground(row, Qt::white);
    // This dereferences the record unchecked. It is only reached when viewFor returned Rejected,
    // which needs a record.
    addPlainLabel(row, QRect(10, 0, 200, 44), QStringLiteral("QQ : ") + m_qqInfoModel->qq.value_or(QString()),
                  systemFontOfSize(15))
        ->setObjectName(QStringLiteral("noPassQQ"));
    QLabel *state = addPlainLabel(row, QRect(w - 100, 0, 90, 44), QStringLiteral("审核不通过"), systemFontOfSize(15));
    state->setObjectName(QStringLiteral("noPassState"));
    state->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(Palette::Warning.name()));
    state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->show();

    const QString reasons = reasonsText(m_qqInfoModel->reasons);
    // t is the reasons' text height at the label width, rounded up.
    const int t = qCeil(OperatorCenter::shareInstance()->textHeightForWidth(w - 20, 15, reasons));
    // The panel overlaps the row's lower 9 points.
    auto *panel = new QWidget(content);
    panel->setGeometry(0, 55, w, t + 10);
    fillBackground(panel, Qt::white);
    QLabel *text = addPlainLabel(panel, QRect(10, 0, w - 20, t + 10), reasons, systemFontOfSize(15));
    text->setObjectName(QStringLiteral("reasonsLabel"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(Palette::SecondaryText.name()));
    panel->show();

    // The panel ends at 55 + t + 10, so the button at t + 74 leaves a gap of 9. Example: with t =
    // 36, the panel spans 55 to 101 and the button 110 to 154.
    m_sendBt = addButton(QStringLiteral("重新绑定"), t + 74);
    // The content is at least the button's bottom plus 10, or the screen height less 64. Example:
    // with t = 36 on a 667-high screen, max(164, 603) gives 603.
    m_scrollView->setContentSize(QSizeF(0, qMax(t + 74 + 44 + 10, mainScreenBounds().height() - 64)));
}

bool TWKBindQQViewController::shouldBeginEditing(FormTextField *)
{
    // The field can be edited only while no record is shown.
    return !m_qqInfoModel;
}

bool TWKBindQQViewController::shouldChangeCharactersInRange(FormTextField *field, TextRange range,
                                                            const QString &replacement)
{
    // The check runs on a copy of the text after the edit. Example: typing "12" after "1234567890"
    // gives 12 characters, which is more than 11 and is refused.
    return field->text().replace(range.location, range.length, replacement).size() <= kMaximumLength;
}

void TWKBindQQViewController::scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *)
{
    // A touch on the scroll view puts the keyboard away.
    if (m_qqNumberFD)
        m_qqNumberFD->resignFirstResponder();
}

void TWKBindQQViewController::doneAction()
{
    if (m_qqInfoModel) {
        // The flag is never cleared, so every later binding from this screen goes as operate type
        // "2".
        m_resetFlag = true;
        m_qqInfoModel.reset();
        initMainScrol();
        return;
    }
    // One binding at a time: a second tap while the first is on its way, or while a lost answer
    // is being settled, sends nothing.
    if (m_bindWrite.isHeld() || !m_qqNumberFD)
        return;
    m_qqNumberFD->resignFirstResponder();
    const QString qq = m_qqNumberFD->text();
    QString alert;
    // A number OperatorCenter does not accept asks for one. A number of 3 digits or fewer, such as
    // "123", is refused as wrong.
    if (!OperatorCenter::shareInstance()->isCurrentStringAvailable(qq))
        alert = QStringLiteral("请输入QQ号");
    else if (qq.size() <= 3)
        alert = QStringLiteral("请输入正确的QQ号");
    if (!alert.isEmpty()) {
        // The alert gives focus back to the field only if it still exists, since the view may have
        // been rebuilt meanwhile.
        AlertView::showAlert(QString(), alert, QStringLiteral("确定"), {}, [field = m_qqNumberFD](int) {
            if (field)
                field->becomeFirstResponder();
        });
        return;
    }
    sendBinding(qq);
}

void TWKBindQQViewController::sendBinding(const QString &qq)
{
    QVariantMap parameters{
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
        {QStringLiteral("qq"), qq},
        {QStringLiteral("operate_type"), m_resetFlag ? QStringLiteral("2") : QStringLiteral("1")},
    };
    md5(parameters);
    StatusOverlay::show();
    // Bound to the member state: a binding the service has taken is kept even when the member
    // has left the screen meanwhile.
    postPathForMember(
        this, m_bindWrite, kBindQQPath, parameters,
        [sentQQ = qq, completion = usuaBlock()](TWKBindQQViewController *screen, const ServiceEnvelope &reply) {
            if (reply.isSuccess()) {
                StatusOverlay::dismissWithSuccess(QStringLiteral("绑定成功"), 0.5);
                // A success without the record still bound the number: the member holds it as sent, under
                // review, rather than losing the binding until the next refresh.
                const qqInfoModel record = readBoundQQ(reply, sentQQ);
                // The stored record changes whether or not the screen is still open.
                UserInfo::shareInstance()->setQqInfo(record);
                // The completion may close the screen.
                const QPointer<TWKBindQQViewController> alive(screen);
                if (completion)
                    completion();
                // The screen goes back one second later, after the success text has shown; alive
                // is checked again because the screen may be gone by then.
                dispatchAfter(1.0, alive.data(), [alive] {
                    if (alive)
                        alive->backToPreView();
                });
                return;
            }
            // A reply that forces a logout is handled there alone, with no error text here.
            if (runForcedLogoutIfNeeded(reply))
                return;
            // The refusal's code is logged before the member sees the message.
            qCInfo(lcQQBinding).noquote() << "bind_qq was refused:" << reply.code();
            // A reply that says nothing reads as a request that failed.
            if (reply.hasMessage())
                StatusOverlay::dismissWithError(reply.message());
            else
                StatusOverlay::dismissWithError(kBindQQServerDown, 0.5);
        },
        [](TWKBindQQViewController *, const ServiceError &error) {
            qCWarning(lcQQBinding).noquote() << "bind_qq:" << error.toString();
            // A request that failed is no binding: it shows as an error.
            StatusOverlay::dismissWithError(kBindQQServerDown, 0.5);
        });
}
