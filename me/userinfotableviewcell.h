#pragma once

#include "foundation/screenkit/tableviewcell.h"

class QLabel;

// A row of the user page: the icon at the left, the title after it and the right-aligned text
// before the disclosure mark.
class UserInfoTableViewCell final : public TableViewCell
{
    Q_OBJECT

public:
    explicit UserInfoTableViewCell(QWidget *parent = nullptr);
    ~UserInfoTableViewCell() override;

    QLabel *myImage() const { return m_myImage; }
    QLabel *titleLbl() const { return m_titleLbl; }
    QLabel *infoLbl() const { return m_infoLbl; }

protected:
    void layoutSubviews() override;

private:
    QLabel *m_myImage = nullptr;
    QLabel *m_titleLbl = nullptr;
    QLabel *m_infoLbl = nullptr;
};
