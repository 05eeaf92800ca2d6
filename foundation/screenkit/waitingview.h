#pragma once

class QWidget;

// A waiting view over a widget: a black layer at alpha 0.3 over its whole area with a white
// 30 x 30 spinner in the centre. At most one per widget; it is the widget's child named
// "waiting.view".

// Attaches the standard waiting view unless one is attached already.
void addWaitingView(QWidget *widget);
// Removes an attached waiting view and attaches the given one, in its own frame, instead (the
// widget owns it).
void addCustomWaitingView(QWidget *widget, QWidget *waitingView);
void removeWaitingView(QWidget *widget);
bool isWaiting(const QWidget *widget);
