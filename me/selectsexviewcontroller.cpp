/*
 * Builds and drives the sex choice panel laid over the profile. setSex may come before or after
 * viewDidLoad: before it, only the value is stored, and viewDidLoad reads it to tick the right
 * check image. Each row's click goes through sexSelected, which stores and ticks the choice and
 * then calls the completion callback. mousePressEvent hides the whole overlay on a press outside
 * the panel.
 */
#include "me/selectsexviewcontroller.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

const QString kSexMan = QStringLiteral("男");
const QString kSexWoman = QStringLiteral("女");

} // namespace

SelectSexViewController::SelectSexViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("selectSex"));
    // Laid over the profile: only the dimming and the panel are drawn, the profile shows through.
    setAutoFillBackground(false);
}

SelectSexViewController::~SelectSexViewController() = default;

StateButton *SelectSexViewController::row(int tag) const
{
    // Any tag other than 0 gives the woman's row, as in sexSelected; both rows are null before
    // viewDidLoad.
    return tag == 0 ? m_manRow : m_womenRow;
}

void SelectSexViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    const QRect screen = mainScreenBounds();
    const int w = screen.width();
    // The panel is 70% of the screen wide and starts 15% in, so it sits centred: on a 375-wide
    // screen it is 263 wide at x 56.
    const int panelWidth = qRound(0.7 * w);

    auto *dimming = new QWidget(this);
    dimming->setGeometry(screen);
    fillBackground(dimming, QColor(0, 0, 0, 128));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sexPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#sexPanel { background: white; border-radius: 10px; }"));
    // The fixed height of 120 holds three 40-high lines: the heading, "男" and "女".
    panel->setGeometry(qRound(0.15 * w), qRound(0.2 * screen.height()), panelWidth, 120);
    m_panel = panel;

    addPlainLabel(panel, QRect(10, 0, 50, 40), QStringLiteral("性别"), panel->font(), Qt::black);
    addPlainLabel(panel, QRect(10, 40, 50, 40), kSexMan, panel->font(), Qt::black);
    addPlainLabel(panel, QRect(10, 80, 50, 40), kSexWoman, panel->font(), Qt::black);
    const QPixmap check = bundleImage(QStringLiteral("beSelected"));
    const auto addCheck = [&](const QString &name, int y, bool shown) {
        auto *image = new QLabel(panel);
        image->setObjectName(name);
        image->setAlignment(Qt::AlignCenter);
        image->setPixmap(check);
        image->setGeometry(panelWidth - 40, y, 40, 40);
        image->setVisible(shown);
        return image;
    };
    // Visibility comes from the stored m_sex, so a choice set before loading shows its tick.
    m_manImage = addCheck(QStringLiteral("manImage"), 40, m_sex == kSexMan);
    m_womenImg = addCheck(QStringLiteral("womenImg"), 80, m_sex == kSexWoman);

    // The rows are created after the labels and checks, so they stack above them and take clicks
    // across each whole line; their transparent background lets the text show.
    const auto addRow = [&](const QString &name, int y, int tag) {
        auto *row = new StateButton(panel);
        row->setObjectName(name);
        row->setBackgroundColor(Qt::transparent);
        row->setGeometry(10, y, panelWidth - 20, 40);
        connect(row, &StateButton::clicked, this, [this, tag] { sexSelected(tag); });
        return row;
    };
    m_manRow = addRow(QStringLiteral("manRow"), 40, 0);
    m_womenRow = addRow(QStringLiteral("womenRow"), 80, 1);

    auto *line = new QWidget(panel);
    // The hairline at y 80 is the border between the "男" and "女" rows.
    line->setGeometry(10, 80, panelWidth - 20, 1);
    fillBackground(line, Palette::Hairline);
}

void SelectSexViewController::setSex(const QString &sex)
{
    // Any other text clears the choice, so both checks hide.
    m_sex = sex == kSexMan || sex == kSexWoman ? sex : QString();
    if (m_manImage)
        m_manImage->setVisible(m_sex == kSexMan);
    if (m_womenImg)
        m_womenImg->setVisible(m_sex == kSexWoman);
}

void SelectSexViewController::sexSelected(int tag)
{
    setSex(tag == 0 ? kSexMan : kSexWoman);
    // The callback runs after the tick, so it reads the new sex().
    if (usuaBlock())
        usuaBlock()();
}

void SelectSexViewController::mousePressEvent(QMouseEvent *event)
{
    // The dimmed area lets the member out without a choice; a tap on the panel between its rows
    // lands here too and keeps it open.
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint()))
        hide();
    // Accepting keeps the press from propagating to the parent widget beneath the overlay.
    event->accept();
}
