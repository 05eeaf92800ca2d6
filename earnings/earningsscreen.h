#pragma once

#include <QString>

#include <functional>

class CustomViewController;
class QColor;
class QLabel;
class QWidget;
class QVNavigationBar;

// The frame the bank card screens start from: the grey page, the white strip above the bar and
// a top bar with the given title whose left button goes back (on the main queue's next turn, so
// a tap never pops from inside the bar's own click). With a right title the bar has a text
// button on the right whose tap runs onRight.
QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title,
                                      const QString &rightTitle = QString(), std::function<void()> onRight = {});

// A label that shows its text as plain text (texts from replies never turn into markup), in the
// system font of that size and the given colour.
QLabel *addPlainLabel(QWidget *parent, const QString &objectName, const QString &text, qreal fontSize,
                      const QColor &color);

// Takes the screen off its stack, back to the screen under it, leaving the status overlay as it
// is: a success text stays while the stack moves (backToPreView would close it).
void leaveKeepingOverlay(CustomViewController *screen);
