/*
 * Builds one row of the details table as three equal label columns across the content view, plus a
 * small arrow picture near the right edge of the first column. The constructor fixes the layout
 * once from the screen width. setRow then fills the texts, colours, arrow picture and background,
 * and can be called again to show another row.
 */
#include "earnings/detailtableviewcell.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/util/fonts.h"

#include <QLabel>

namespace {

constexpr int kDetailCellHeight = 44;
constexpr int kDetailArrowWidth = 12;
constexpr int kDetailArrowHeight = 8;

// Changes only the WindowText role, which a QLabel draws its text with, so the rest of the label's
// palette stays as it was.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

DetailTableViewCell::DetailTableViewCell(QWidget *parent) : TableViewCell(TableViewCellStyle::Default, parent)
{
    setObjectName(QStringLiteral("DetailTableViewCell"));
    setSelectionStyle(TableViewCellSelectionStyle::None);
    textLabel()->hide();
    // Each column is a third of the screen width, rounded down by integer division; on a 375-wide
    // screen the columns start at 0, 125 and 250.
    const int column = mainScreenBounds().width() / 3;
    QWidget *content = contentView();
    m_dateLbl = addPlainLabel(content, QRect(), QString(), systemFontOfSize(14), Palette::SecondaryText,
                              QStringLiteral("dateLbl"));
    m_dateLbl->setGeometry(0, 0, column, kDetailCellHeight);
    m_inComeLbl = addPlainLabel(content, QRect(), QString(), systemFontOfSize(14), Palette::DarkText,
                                QStringLiteral("inComeLbl"));
    m_inComeLbl->setGeometry(column, 0, column, kDetailCellHeight);
    m_expensesLbl = addPlainLabel(content, QRect(), QString(), systemFontOfSize(14), Palette::DarkText,
                                  QStringLiteral("expensesLbl"));
    m_expensesLbl->setGeometry(2 * column, 0, column, kDetailCellHeight);
    for (QLabel *label : {m_dateLbl, m_inComeLbl, m_expensesLbl})
        label->setAlignment(Qt::AlignCenter);
    // At the end of the date column, clear of a centred "2026年12月".
    m_tipIcorn = new QLabel(content);
    m_tipIcorn->setObjectName(QStringLiteral("tipIcorn"));
    // The arrow ends 6 points before the first column's right edge and is centred vertically: with
    // a 125 column it sits at x 107, and (44 - 8) / 2 puts it at y 18.
    m_tipIcorn->setGeometry(column - kDetailArrowWidth - 6, (kDetailCellHeight - kDetailArrowHeight) / 2,
                            kDetailArrowWidth, kDetailArrowHeight);
    m_tipIcorn->setScaledContents(true);
}

void DetailTableViewCell::setRow(const DetailTexts::Row &row, bool open)
{
    m_dateLbl->setText(row.date);
    m_inComeLbl->setText(row.income);
    setTextColor(m_inComeLbl, row.incomeColor);
    m_expensesLbl->setText(row.expense);
    setTextColor(m_expensesLbl, row.expenseColor);
    // The same name is stored in the imageName property so the chosen picture can be read back
    // without comparing pixmaps.
    const QString arrow = open ? QStringLiteral("up") : QStringLiteral("down");
    m_tipIcorn->setPixmap(bundleImage(arrow));
    m_tipIcorn->setProperty("imageName", arrow);
    // The picture is set even when the arrow is hidden, so day rows carry the month's open state
    // as well.
    m_tipIcorn->setVisible(row.arrow);
    setBackgroundColor(open ? Palette::PageBackground : QColor(Qt::white));
}
