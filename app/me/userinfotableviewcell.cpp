/*
 * A user-page table row with an icon, a dark title on the left and a right-aligned info text in
 * the secondary colour. The constructor creates the three children in the cell's content view,
 * with a disclosure arrow and no selection highlight; layoutSubviews() places them by fixed sizes.
 */
#include "app/me/userinfotableviewcell.h"

#include "app/account/accountstyle.h"
#include "foundation/screenkit/label.h"
#include "foundation/util/fonts.h"

#include <QLabel>

namespace {

constexpr int kIconSize = 24;
constexpr int kTitleX = 54; // where the row's hairline starts
constexpr int kInfoWidth = 140;

// Plain-text format keeps row text from being read as rich text; the colour comes from a style
// sheet built from the colour's #rrggbb name.
QLabel *rowLabel(QWidget *parent, const QColor &colour)
{
    auto *label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFontOfSize(15));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

} // namespace

UserInfoTableViewCell::UserInfoTableViewCell(QWidget *parent) : TableViewCell(TableViewCellStyle::Default, parent)
{
    m_myImage = new QLabel(contentView());
    m_myImage->setObjectName(QStringLiteral("myImage"));
    m_myImage->setScaledContents(true);
    m_titleLbl = rowLabel(contentView(), AccountStyle::DarkText);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_infoLbl = rowLabel(contentView(), AccountStyle::SecondaryText);
    m_infoLbl->setObjectName(QStringLiteral("infoLbl"));
    m_infoLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

UserInfoTableViewCell::~UserInfoTableViewCell() = default;

void UserInfoTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int width = contentView()->width();
    const int height = this->height();
    // With a 375-wide content view and a 44-high cell, the icon is centred in the first 54 pixels
    // at (15, 10), the title runs from 54 for 375-54-140 = 181, and the info starts at 375-140-5 =
    // 230. Below 194 wide the title's width clamps to 0, and the info never starts left of 54.
    m_myImage->setGeometry((kTitleX - kIconSize) / 2, (height - kIconSize) / 2, kIconSize, kIconSize);
    m_titleLbl->setGeometry(kTitleX, 0, std::max(0, width - kTitleX - kInfoWidth), height);
    m_infoLbl->setGeometry(std::max(kTitleX, width - kInfoWidth - 5), 0, kInfoWidth, height);
}
