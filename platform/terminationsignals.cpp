/*
 * Turns SIGTERM and SIGINT into the received Qt signal. The constructor makes a nonblocking socket
 * pair and installs the handler, and the handler writes the signal's number into one end.
 * readSignal, driven by a socket notifier on the other end, drains the numbers and emits them. The
 * destructor restores default handling and closes both ends.
 */
#include "platform/terminationsignals.h"

#include "platform/logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] read by the notifier.
int g_pipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT};

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full buffer only loses a repeat of a signal that is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &number, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // A second instance finds the pair already open and leaves m_notifier null, so its destructor
    // touches nothing.
    if (g_pipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qCWarning(lcPlatform) << "termination signals are not watched: no socket pair";
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    // SA_RESTART keeps system calls interrupted by the signal from failing with EINTR.
    setHandler(onTerminationSignal, SA_RESTART | SA_RESETHAND);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    setHandler(SIG_DFL, 0);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    // The socket is nonblocking, so the loop ends when nothing is left instead of waiting.
    while (::read(g_pipe[1], &number, 1) == 1) {
        qCInfo(lcPlatform) << "termination signal" << number;
        Q_EMIT received(number);
    }
}
