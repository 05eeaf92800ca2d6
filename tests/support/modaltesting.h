#pragma once

#include <QString>
#include <QStringList>

class ModalOverlay;

// For screen tests: the alert or action sheet on screen now, and real taps on its buttons.
ModalOverlay *showingModal();
// The showing overlay's title and message (alert) or title (sheet), and its button titles.
QString showingModalText();
QStringList showingModalButtons();
// Clicks the button with that title (or index) of the showing overlay; false when none.
bool tapModalButton(const QString &title);
bool tapModalButton(int index);
