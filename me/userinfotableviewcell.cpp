/*
 * Builds one row of the user page from three labels: a scaled icon, a title, and right-aligned
 * info text, with a disclosure mark and no selection highlight. The constructor creates the labels
 * once and leaves them empty and unplaced. layoutSubviews positions them from the cell's current
 * size each time it runs.
 */
#include "me/userinfotableviewcell.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/util/fonts.h"

#include <QLabel>

namespace {

constexpr int kIconSize = 24;
constexpr int kTitleX = 54; // where the row's hairline starts
constexpr int kInfoWidth = 140;

} // namespace

UserInfoTableViewCell::UserInfoTableViewCell(QWidget *parent) : TableViewCell(TableViewCellStyle::Default, parent)
{
    m_myImage = new QLabel(contentView());
    m_myImage->setObjectName(QStringLiteral("myImage"));
    m_myImage->setScaledContents(true);
    m_titleLbl = addPlainLabel(contentView(), QRect(), QString(), systemFontOfSize(15), Palette::DarkText);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_infoLbl = addPlainLabel(contentView(), QRect(), QString(), systemFontOfSize(15), Palette::SecondaryText);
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
    // The icon is centred in the strip left of the title. With a 54-point strip and a 24-point
    // icon, x = (54 − 24) / 2 = 15, and y centres it the same way in the row height.
    m_myImage->setGeometry((kTitleX - kIconSize) / 2, (height - kIconSize) / 2, kIconSize, kIconSize);
    // The title width is clamped at zero, so a narrow cell gets an empty title rather than a
    // negative width.
    m_titleLbl->setGeometry(kTitleX, 0, std::max(0, width - kTitleX - kInfoWidth), height);
    // The info label sits 5 points in from the right edge but never starts left of the title. At a
    // content width of 375 it starts at 375 − 140 − 5 = 230.
    m_infoLbl->setGeometry(std::max(kTitleX, width - kInfoWidth - 5), 0, kInfoWidth, height);
}
