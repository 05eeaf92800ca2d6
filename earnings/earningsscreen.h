#pragma once

#include <QString>

class CustomViewController;
class QVNavigationBar;

// The frame the bank card screens start from: the grey page, the white strip above the bar and
// a top bar with the given title whose left button goes back (on the main queue's next turn, so
// a tap never pops from inside the bar's own click).
QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title);
