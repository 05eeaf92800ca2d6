#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Collects every message the process logs while it exists (from any thread), with debug and
// info messages switched on whatever the environment's logging rules say; nothing reaches the
// terminal meanwhile. The handler and filter before it come back when it goes. One at a time.
class LogCapture final
{
public:
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // The lines joined by line breaks.
    QString text() const;

private:
    QtMessageHandler m_previousHandler = nullptr;
};
