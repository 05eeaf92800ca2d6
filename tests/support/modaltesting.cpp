/*
 * Reads the overlay now showing through ModalOverlay's static lookup and taps its buttons with
 * real mouse clicks, so screen tests act as a user would; the title lookup resolves through the
 * index one.
 */
#include "support/modaltesting.h"

#include "foundation/screenkit/actionsheet.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/statebutton.h"

#include <QTest>

ModalOverlay *showingModal()
{
    return ModalOverlay::showingOverlay();
}

QString showingModalText()
{
    ModalOverlay *overlay = showingModal();
    // The alert's title and message are joined by a newline and trimmed, so a blank message leaves
    // just the title; any other overlay, or none, gives an empty text.
    if (auto *alert = qobject_cast<AlertView *>(overlay))
        return QStringList({alert->title(), alert->message()}).join(QLatin1Char('\n')).trimmed();
    if (auto *sheet = qobject_cast<ActionSheet *>(overlay))
        return sheet->title();
    return {};
}

QStringList showingModalButtons()
{
    ModalOverlay *overlay = showingModal();
    return overlay ? overlay->buttonTitles() : QStringList();
}

bool tapModalButton(int index)
{
    ModalOverlay *overlay = showingModal();
    StateButton *button = overlay ? overlay->buttonAtIndex(index) : nullptr;
    // A hidden button counts as absent, since a user could not click it.
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool tapModalButton(const QString &title)
{
    ModalOverlay *overlay = showingModal();
    return overlay && tapModalButton(int(overlay->buttonTitles().indexOf(title)));
}
