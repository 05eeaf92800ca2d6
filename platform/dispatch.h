#pragma once

#include <QString>
#include <QThreadPool>

#include <functional>

class QObject;

// The phone's main and global queues, on Qt's main thread and the global thread pool.

// Runs fn on the main thread at the next turn of its event loop, whatever thread calls it.
void dispatchMain(std::function<void()> fn);

// Runs fn on a thread of QThreadPool::globalInstance(), which has a thread fewer than the cores
// (at least one) and runs slightly below the main thread's priority. Work that touches objects
// of the main thread must hop back with dispatchMain.
void dispatchGlobal(std::function<void()> fn);

// Lowers the calling thread to the global queue's priority, a little below the main thread, for a
// thread of the client's own that does work of the global queue's kind (taking in large replies).
// A thread already lower is not raised (on Linux only a privileged process may), and a thread it
// starts afterwards starts at its priority.
void lowerToGlobalQueuePriority();

// Asks for short turns on a core for the calling thread, which only wakes for a moment at a time
// to pass something on: woken while the cores are busy, it takes one at once instead of waiting
// for the running thread's turn to end (Linux 6.12 and later; elsewhere nothing changes). Its
// share of the processors stays what its priority gives it; a thread it starts inherits it, and
// lowerToGlobalQueuePriority() gives it back the usual turns.
void takeShortTurns();

// Runs fn on the main thread after the given delay.
void dispatchAfter(double seconds, std::function<void()> fn);

// As above, but nothing runs when context is gone by then.
void dispatchAfter(double seconds, const QObject *context, std::function<void()> fn);

// A pool of the global queue's kind (as many threads, the same priority below the main thread)
// for work that must not wait behind the global queue's: replies decode on one while requests are
// built on the global queue.
class BackgroundPool final
{
public:
    explicit BackgroundPool(const QString &name);

    // Runs fn on a thread of the pool.
    void async(std::function<void()> fn);
    // Drops the work not yet started and waits for the running work to end.
    void drain();

private:
    QThreadPool m_pool;
};

// True on the thread of the application object.
bool isMainThread();

// The phone's queues as values, for code that hands a queue around: the main queue runs work on
// the main thread's event loop, the global queue on the thread pool.
class DispatchQueue final
{
public:
    enum class Kind { Main, Global };

    static DispatchQueue mainQueue() { return DispatchQueue(Kind::Main); }
    static DispatchQueue globalQueue() { return DispatchQueue(Kind::Global); }

    Kind kind() const { return m_kind; }
    void async(std::function<void()> work) const
    {
        if (m_kind == Kind::Main)
            dispatchMain(std::move(work));
        else
            dispatchGlobal(std::move(work));
    }

private:
    explicit DispatchQueue(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};
