#include "foundation/screenkit/alertview.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"

#include <QLabel>

namespace {
constexpr int kAlertButtonHeight = 44;
constexpr int kAlertMargin = 16;

QLabel *plainLabel(const QString &text, const QFont &font, const QString &name, QWidget *parent)
{
    auto *label = new Label(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    return label;
}
} // namespace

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
    if (m_panel)
        return;
    m_panel = makePanel(this);
    m_panel->setObjectName(QStringLiteral("alertPanel"));

    const int textWidth = kPanelWidth - 2 * kAlertMargin;
    int y = 20;
    if (!m_title.isEmpty()) {
        QLabel *label = plainLabel(m_title, boldSystemFontOfSize(17), QStringLiteral("alertTitle"), m_panel);
        const int h = label->heightForWidth(textWidth);
        label->setGeometry(kAlertMargin, y, textWidth, h);
        y += h + 4;
    }
    if (!m_message.isEmpty()) {
        QLabel *label = plainLabel(m_message, systemFontOfSize(14), QStringLiteral("alertMessage"), m_panel);
        // A very long message is cut so that the buttons stay on screen.
        const int cap = windowSize.height() - 200;
        const int h = qMin(label->heightForWidth(textWidth), qMax(40, cap));
        label->setGeometry(kAlertMargin, y, textWidth, h);
        y += h;
    }
    y += 20;

    const int count = numberOfButtons();
    if (count == 2) {
        addHairline(m_panel, QRect(0, y, kPanelWidth, 1));
        const int half = kPanelWidth / 2;
        makeButton(0, m_panel)->setGeometry(0, y + 1, half, kAlertButtonHeight);
        addHairline(m_panel, QRect(half, y + 1, 1, kAlertButtonHeight));
        makeButton(1, m_panel)->setGeometry(half + 1, y + 1, kPanelWidth - half - 1, kAlertButtonHeight);
        y += 1 + kAlertButtonHeight;
    } else {
        for (int i = 0; i < count; ++i) {
            addHairline(m_panel, QRect(0, y, kPanelWidth, 1));
            makeButton(i, m_panel)->setGeometry(0, y + 1, kPanelWidth, kAlertButtonHeight);
            y += 1 + kAlertButtonHeight;
        }
    }
    if (m_hasCancel && count > 1)
        buttonAtIndex(0)->setTitleFont(boldSystemFontOfSize(17));

    m_panel->setGeometry((windowSize.width() - kPanelWidth) / 2, (windowSize.height() - y) / 2, kPanelWidth, y);
}
