/*
 * Builds and lays out the alert's panel on top of ModalOverlay. The constructor puts the cancel
 * title first and the other titles after it, then hands the list to setButtonTitles. showAlert
 * creates an alert and starts it with showWithCompletion. layoutPanel receives the window size and
 * builds the panel on its first call. It stacks the title, the message and the buttons from the
 * top, then centres the panel in the window. Buttons are made by index, so index 0 is the cancel
 * button whenever a cancel title was given.
 */
#include "foundation/screenkit/alertview.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"

#include <QLabel>

namespace {
constexpr int kAlertButtonHeight = 44;
constexpr int kAlertMargin = 16;

} // namespace

// An empty cancel title means there is no cancel button, and the other titles then start at index
// 0.
AlertView::AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     const QStringList &otherButtonTitles)
    : m_title(title), m_message(message), m_hasCancel(!cancelButtonTitle.isEmpty())
{
    setObjectName(QStringLiteral("alertView"));
    QStringList titles;
    if (m_hasCancel)
        titles << cancelButtonTitle;
    titles << otherButtonTitles;
    setButtonTitles(titles);
}

AlertView *AlertView::showAlert(const QString &title, const QString &message, const QString &cancelButtonTitle,
                                const QStringList &otherButtonTitles, Completion completion)
{
    auto *alert = new AlertView(title, message, cancelButtonTitle, otherButtonTitles);
    alert->showWithCompletion(std::move(completion));
    return alert;
}

void AlertView::layoutPanel(const QSize &windowSize)
{
    // Only the first call builds the panel. Later calls keep the first layout and position, even
    // when the window size has changed.
    if (m_panel)
        return;
    m_panel = makePanel(this);
    m_panel->setObjectName(QStringLiteral("alertPanel"));

    // 270 - 2 * 16 = 238 pixels of text width.
    const int textWidth = kPanelWidth - 2 * kAlertMargin;
    int y = 20;
    if (!m_title.isEmpty()) {
        QLabel *label =
            addPlainLabel(m_panel, QRect(), m_title, boldSystemFontOfSize(17), Qt::black, QStringLiteral("alertTitle"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        const int h = label->heightForWidth(textWidth);
        label->setGeometry(kAlertMargin, y, textWidth, h);
        y += h + 4;
    }
    if (!m_message.isEmpty()) {
        QLabel *label =
            addPlainLabel(m_panel, QRect(), m_message, systemFontOfSize(14), Qt::black, QStringLiteral("alertMessage"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A very long message is cut so that the buttons stay on screen.
        const int cap = windowSize.height() - 200;
        // The cap keeps the buttons on screen. A 667-high window caps the message at 467. A
        // 220-high window gives a cap of -20, which is raised to the floor of 40.
        const int h = qMin(label->heightForWidth(textWidth), qMax(40, cap));
        label->setGeometry(kAlertMargin, y, textWidth, h);
        y += h;
    }
    y += 20;

    const int count = numberOfButtons();
    // Two buttons sit side by side. The left one is 135 wide, a 1-pixel hairline sits at x = 135,
    // and the right one starts at 136 and is 134 wide.
    if (count == 2) {
        addHairline(m_panel, QRect(0, y, kPanelWidth, 1));
        const int half = kPanelWidth / 2;
        makeButton(0, m_panel)->setGeometry(0, y + 1, half, kAlertButtonHeight);
        addHairline(m_panel, QRect(half, y + 1, 1, kAlertButtonHeight));
        makeButton(1, m_panel)->setGeometry(half + 1, y + 1, kPanelWidth - half - 1, kAlertButtonHeight);
        y += 1 + kAlertButtonHeight;
    } else {
        // Any other count, including 0 and 1, stacks the buttons. Each row adds a hairline and a
        // 44-high button, so y grows by 45 per button.
        for (int i = 0; i < count; ++i) {
            addHairline(m_panel, QRect(0, y, kPanelWidth, 1));
            makeButton(i, m_panel)->setGeometry(0, y + 1, kPanelWidth, kAlertButtonHeight);
            y += 1 + kAlertButtonHeight;
        }
    }
    // A lone cancel button keeps the regular font. The cancel button is bold only when other
    // buttons stand beside or below it.
    if (m_hasCancel && count > 1)
        buttonAtIndex(0)->setTitleFont(boldSystemFontOfSize(17));

    // For example, a 375x667 window and a panel 200 high place the panel at (52, 233).
    m_panel->setGeometry((windowSize.width() - kPanelWidth) / 2, (windowSize.height() - y) / 2, kPanelWidth, y);
}
