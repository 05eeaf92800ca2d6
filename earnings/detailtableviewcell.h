#pragma once

#include "earnings/detailtexts.h"
#include "foundation/screenkit/tableviewcell.h"

class QLabel;

// A row of the details list: the date, the income (or apprentices) and the expense (or reward),
// each under its column head, and on month rows an arrow that says whether the month is open.
//
// Object names for tests: "dateLbl", "inComeLbl", "expensesLbl", "tipIcorn" (its property
// "imageName" says which arrow it shows).
class DetailTableViewCell final : public TableViewCell
{
    Q_OBJECT

public:
    explicit DetailTableViewCell(QWidget *parent = nullptr);

    QLabel *dateLbl() const { return m_dateLbl; }
    QLabel *inComeLbl() const { return m_inComeLbl; }
    QLabel *expensesLbl() const { return m_expensesLbl; }
    QLabel *tipIcorn() const { return m_tipIcorn; }

    // Shows the row; an open month's rows are grey, a closed month's white.
    void setRow(const DetailTexts::Row &row, bool open);

private:
    QLabel *m_dateLbl = nullptr;
    QLabel *m_inComeLbl = nullptr;
    QLabel *m_expensesLbl = nullptr;
    QLabel *m_tipIcorn = nullptr;
};
