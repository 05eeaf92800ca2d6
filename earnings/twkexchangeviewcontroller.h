#pragma once

#include "account/writeguard.h"
#include "earnings/exchangetexts.h"
#include "foundation/screenkit/customviewcontroller.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QVNavigationBar;
class QVTouchScrollview;
class RichTextLabel;
class ServiceEnvelope;
class StateButton;
struct ServiceError;

// The withdrawal form: the member picks one of the amounts on offer, sees what it really costs
// (the amount and a 5% fee, in coins) and the month's quota, and sends the request. A withdrawal
// to the bound bank card (type 0, the only kind any screen opens) or a phone top-up (type 1).
// An accepted request lowers the balance at once, calls the presenter's callback, posts
// "NewTradeNotification" and pushes the result page. The balance line follows every reload of
// the member's home data; the reload that settles a withdrawal (taken, or its outcome unknown)
// also reloads the month's quota on every form open, so that the member sees both as the service
// holds them before sending again.
//
// Object names for tests: "accountField", "moneyButton" (one per amount, tag 3000 + index),
// "titleLbl" (the rules text), "trueMoney" (the fee line, once an amount is chosen),
// "balanceLabel", "sendBtn", "mainScrol".
class TWKExchangeViewController final : public CustomViewController
{
    Q_OBJECT

public:
    static constexpr int kMoneyTagBase = 3000;

    explicit TWKExchangeViewController(QWidget *parent = nullptr);
    ~TWKExchangeViewController() override;

    // Set by the presenter before the view loads. An unset list gives the defaults; an amount
    // that cannot be offered (ExchangeTexts::isOfferedAmount) is left out of the list and so gets
    // no button: a zero, negative or unreadable amount is never sent.
    int exchangeType() const { return m_exchangeType; }
    void setExchangeType(int exchangeType);
    QStringList aryExchangeMoneyForAly() const { return m_aryExchangeMoneyForAly; }
    void setAryExchangeMoneyForAly(const std::optional<QStringList> &amounts);
    QStringList aryExchangeMoneyForPhone() const { return m_aryExchangeMoneyForPhone; }
    void setAryExchangeMoneyForPhone(const std::optional<QStringList> &amounts);
    qint64 exc_count_can() const { return m_exc_count_can; }
    void setExc_count_can(qint64 count) { m_exc_count_can = count; }
    qint64 exc_count_used() const { return m_exc_count_used; }
    void setExc_count_used(qint64 count) { m_exc_count_used = count; }

    int selectedTag() const { return m_selectedTag; }
    QList<StateButton *> aryMoneyBts() const;
    // True from a sent request until its reply has been handled.
    bool isSending() const { return m_exchangeWrite.isRunning(); }

    void viewDidLoad() override;

    void selectMoney(StateButton *sender);
    void exchangeBtClicked();
    void exchangeNow();

    static QStringList defaultBankAmounts();
    static QStringList defaultPhoneAmounts();

private:
    static QString exchangePath(int exchangeType);
    QStringList amounts() const;
    void initializedNavigationBar();
    void creatSubviews();
    void balanceTest(const QString &amount);
    void showBalance();
    void showRules();
    void memberRefreshed();
    void reloadQuota();

    int m_exchangeType = ExchangeTexts::BankCard;
    QStringList m_aryExchangeMoneyForAly;
    QStringList m_aryExchangeMoneyForPhone;
    qint64 m_exc_count_can = 0;
    qint64 m_exc_count_used = 0;

    int m_selectedTag = 0;
    int m_buttonIsSelected = 1;
    // The withdrawal; once taken or its outcome unknown, the balance is loaded again, as the
    // service has it. Its path follows the exchange type.
    WriteGuard m_exchangeWrite{exchangePath(ExchangeTexts::BankCard), WriteGuard::Reload::MemberHome};
    QList<QPointer<StateButton>> m_aryMoneyBts;
    QPointer<RichTextLabel> m_balanceLabel;
    QPointer<RichTextLabel> m_trueMoney;
    QPointer<StateButton> m_sendBtn;
    QPointer<QLabel> m_titleLbl;
    QPointer<QLineEdit> m_accountField;
    QPointer<QVTouchScrollview> m_mainScrol;
    QVNavigationBar *m_navigationBar = nullptr;
};
