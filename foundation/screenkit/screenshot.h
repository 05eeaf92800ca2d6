#pragma once

#include <QImage>

// The main screen as the user sees it: every visible window of the application drawn at the
// screen's origin, in the order the application made them, onto an image of the screen's size
// in points (scale 1).
QImage screenshot();
