#pragma once

#include "earnings/exchangereplies.h"
#include "foundation/screenkit/customviewcontroller.h"

class QVNavigationBar;

// One request in three steps: the application, the platform's review, the end (done or
// rejected, with the reason). Built once from the record handed in; it loads nothing.
//
// Object names for tests: "detailTitle", "ordersn", "progressImage"; per step k (0, 1, 2)
// "stepTitle<k>", "stepDetail<k>", "stepTime<k>".
class RecordDetailViewController final : public CustomViewController
{
    Q_OBJECT

public:
    explicit RecordDetailViewController(QWidget *parent = nullptr);
    ~RecordDetailViewController() override;

    exChangeModel exchangeModel() const { return m_exchangeModel; }
    void setExchangeModel(const exChangeModel &model) { m_exchangeModel = model; }

    void viewDidLoad() override;

private:
    exChangeModel m_exchangeModel;
    QVNavigationBar *m_navigationBar = nullptr;
};
