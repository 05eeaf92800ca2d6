#pragma once

#include <functional>

class QObject;

// For the start benchmark: when the environment names TWK_STARTUP_PROBE, the first window that
// is put on screen writes "exposed" on a line of standard output. The benchmark's bare window
// reports the same way, so both are timed alike.
void reportFirstExposureWhenAsked();

// Runs fn once from the event loop after the first window of the process has been put on screen
// and drawn (at the next turn of the loop when one is on screen already): work the first frame
// need not wait for. Never once context is gone.
void afterFirstExposure(const QObject *context, std::function<void()> fn);
