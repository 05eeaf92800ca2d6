#pragma once

#include <functional>

class QObject;

// The phone's main and global queues, on Qt's main thread and the global thread pool.

// Runs fn on the main thread at the next turn of its event loop, whatever thread calls it.
void dispatchMain(std::function<void()> fn);

// Runs fn on a thread of QThreadPool::globalInstance(). Work that touches objects of the
// main thread must hop back with dispatchMain.
void dispatchGlobal(std::function<void()> fn);

// Runs fn on the main thread after the given delay.
void dispatchAfter(double seconds, std::function<void()> fn);

// As above, but nothing runs when context is gone by then.
void dispatchAfter(double seconds, const QObject *context, std::function<void()> fn);

// True on the thread of the application object.
bool isMainThread();
