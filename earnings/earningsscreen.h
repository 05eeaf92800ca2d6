#pragma once

#include <QString>

class CustomViewController;
class QVNavigationBar;

// The frame the bank card screens start from: the grey page, the white strip above the bar and
// a top bar with the given title whose left button goes back (on the main queue's next turn, so
// a tap never pops from inside the bar's own click).
QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title);

// Takes the screen off its stack, back to the screen under it, leaving the status overlay as it
// is: a success text stays while the stack moves (backToPreView would close it).
void leaveKeepingOverlay(CustomViewController *screen);
