#pragma once

#include <QRect>
#include <QString>

#include <functional>

class CustomViewController;
class QObject;
class QVNavigationBar;
class QWidget;
class StateButton;

// The white strip above the bar and a top bar with the given title whose left button goes back
// (on the main queue's next turn, so a tap never pops from inside the bar's own click). With a
// right title the bar has a text button on the right whose tap runs onRight.
QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title,
                                      const QString &rightTitle = QString(), std::function<void()> onRight = {});

// Takes the screen off its stack, back to the screen under it, leaving the status overlay as it
// is: a success text stays while the stack moves (backToPreView would close it).
void leaveKeepingOverlay(CustomViewController *screen);

// A transparent button over the given frame that runs the action on a tap; it never takes the
// focus, so an edit elsewhere is not ended by it.
StateButton *addTapArea(QWidget *parent, const QRect &frame, const QString &objectName, std::function<void()> action);

// A main button: white title on the accent colour, grey while it cannot be pressed.
StateButton *addAccentButton(const QString &title, QWidget *parent, const QRect &geometry);
// For main buttons whose background the phone set for whatever state they were in: both states
// carry the colour the button has now. A null button is left alone.
void setAccentButtonEnabled(StateButton *button, bool enabled);

// Observes a pair of notifications for the owner (until it goes), such as the member state's
// refreshed and refresh-failed: redraw on the first, failed on the second.
void observeRefresh(QObject *owner, const QString &refreshed, const QString &refreshFailed,
                    std::function<void()> redraw, std::function<void()> failed);
