#pragma once

#include "foundation/screenkit/customviewcontroller.h"

class QLabel;
class QVNavigationBar;
class StateButton;

// The result page of an accepted withdrawal: what was asked for and when, and the ways back,
// to the withdrawal centre (the bar's back button) or to the home tab ("返回首页").
//
// Object names for tests: "resultLabel", "backToMainButton".
class TWKExchangeDetailViewController final : public CustomViewController
{
    Q_OBJECT

public:
    explicit TWKExchangeDetailViewController(QWidget *parent = nullptr);
    ~TWKExchangeDetailViewController() override;

    int exchangeType() const { return m_exchangeType; }
    void setExchangeType(int exchangeType) { m_exchangeType = exchangeType; }
    // The amount asked for, in yuan, without the fee.
    int exchangeMoney() const { return m_exchangeMoney; }
    void setExchangeMoney(int exchangeMoney) { m_exchangeMoney = exchangeMoney; }

    void viewDidLoad() override;

    // "返回首页": back to the root of this tab, then (0.3 s later) to the home tab.
    void backToMainView();
    // Back to the withdrawal centre below, when there is one in the stack.
    void backToPreViewToExchangeCentre();

    // The page's text, as plain text (for the date the clock's today).
    QString resultText() const;

private:
    int m_exchangeType = 0;
    int m_exchangeMoney = 0;
    QVNavigationBar *m_navigationBar = nullptr;
    QLabel *m_resultLabel = nullptr;
};
