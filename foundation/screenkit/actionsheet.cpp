/*
 * Builds and lays out a bottom action sheet on top of ModalOverlay. The constructor fixes the
 * button order (destructive, others, cancel) that the index accessors rely on. layoutPanel runs
 * once and stacks from the window's bottom: the separate cancel panel, then one panel with the
 * optional title and the other choices divided by hairlines.
 */
#include "foundation/screenkit/actionsheet.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"

#include <QLabel>

namespace {
constexpr int kSheetMargin = 8;
constexpr int kSheetButtonHeight = 44;
} // namespace

ActionSheet::ActionSheet(const QString &title, const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                         const QStringList &otherButtonTitles)
    : m_title(title), m_hasCancel(!cancelButtonTitle.isEmpty()), m_hasDestructive(!destructiveButtonTitle.isEmpty())
{
    setObjectName(QStringLiteral("actionSheet"));
    QStringList titles;
    // Destructive first and cancel last, so "Delete", ["A", "B"], "Cancel" get indexes 0 to 3,
    // with cancelButtonIndex 3.
    if (m_hasDestructive)
        titles << destructiveButtonTitle;
    titles << otherButtonTitles;
    if (m_hasCancel)
        titles << cancelButtonTitle;
    setButtonTitles(titles);
}

ActionSheet *ActionSheet::showSheet(const QString &title, const QString &cancelButtonTitle,
                                    const QString &destructiveButtonTitle, const QStringList &otherButtonTitles,
                                    Completion completion)
{
    auto *sheet = new ActionSheet(title, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
    sheet->showWithCompletion(std::move(completion));
    return sheet;
}

void ActionSheet::layoutPanel(const QSize &windowSize)
{
    // Repeated layout calls do nothing, so panels are never built twice.
    if (m_laidOut)
        return;
    m_laidOut = true;
    const int width = windowSize.width() - 2 * kSheetMargin;
    // Buttons placed in the upper panel, the destructive one included.
    const int choices = numberOfButtons() - (m_hasCancel ? 1 : 0);
    int bottom = windowSize.height() - kSheetMargin;

    if (m_hasCancel) {
        QWidget *cancelPanel = makePanel(this);
        cancelPanel->setObjectName(QStringLiteral("actionSheetCancelPanel"));
        StateButton *cancel = makeButton(cancelButtonIndex(), cancelPanel);
        cancel->setTitleFont(boldSystemFontOfSize(19));
        cancel->setGeometry(0, 0, width, kSheetButtonHeight);
        cancelPanel->setGeometry(kSheetMargin, bottom - kSheetButtonHeight, width, kSheetButtonHeight);
        // Example: a 600-high window puts the cancel panel at y 548 and moves bottom up to 540.
        bottom -= kSheetButtonHeight + kSheetMargin;
    }
    // With only a cancel button, no upper panel is made.
    if (choices == 0 && m_title.isEmpty())
        return;

    QWidget *panel = makePanel(this);
    panel->setObjectName(QStringLiteral("actionSheetPanel"));
    int y = 0;
    if (!m_title.isEmpty()) {
        auto *label = new Label(panel);
        label->setObjectName(QStringLiteral("actionSheetTitle"));
        label->setTextFormat(Qt::PlainText);
        label->setText(m_title);
        label->setFont(systemFontOfSize(13));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(143, 142, 148));
        label->setPalette(p);
        // At least one button height, else the wrapped text plus 24 points of padding.
        const int h = qMax(kSheetButtonHeight, label->heightForWidth(width - 32) + 24);
        label->setGeometry(16, 0, width - 32, h);
        y = h;
    }
    for (int i = 0; i < choices; ++i) {
        // A hairline goes above every row with something over it, so a title-less sheet starts
        // without one.
        if (y > 0)
            addHairline(panel, QRect(0, y, width, 1));
        y += y > 0 ? 1 : 0;
        StateButton *button = makeButton(i, panel);
        button->setTitleFont(systemFontOfSize(19));
        // When there is no destructive button the index is -1 and no row matches.
        if (i == destructiveButtonIndex())
            button->setTitleColor(QColor(255, 59, 48));
        button->setGeometry(0, y, width, kSheetButtonHeight);
        y += kSheetButtonHeight;
    }
    // Title 44 plus two choices gives 44 + 1 + 44 + 1 + 44 = 134, so with bottom 540 the panel
    // starts at 406.
    panel->setGeometry(kSheetMargin, bottom - y, width, y);
}
