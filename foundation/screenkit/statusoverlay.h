#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// The status overlay: a dark rounded box centred in the key window with a spinner, a tick or a
// cross and an optional text. It never blocks touches. Calls from another thread are handed to
// the main thread.
class StatusOverlay final
{
public:
    enum class Mode { Spinner, Success, Error };

    static constexpr double kDefaultDelay = 0.9;

    // The spinner, without or with a status text.
    static void show();
    static void showWithStatus(const QString &status);
    // A success or error text that stays for the given time, whatever showed before.
    static void showSuccessWithStatus(const QString &text, double seconds);
    static void showErrorWithStatus(const QString &text, double seconds);
    // On an overlay that is showing: switch to the text now and close after the delay.
    // Nothing happens when no overlay is showing.
    static void dismissWithSuccess(const QString &text, double afterSeconds = kDefaultDelay);
    static void dismissWithError(const QString &text, double afterSeconds = kDefaultDelay);
    static void dismiss();

    // Runs fn on the main thread once no success or error text shows any more: at once when none
    // shows, else when the text (or a text shown over it) closes, gives way to the spinner, or its
    // window goes. Nothing runs once context has gone.
    static void whenTextGone(const QObject *context, std::function<void()> fn);

    static bool isShowing();
    static Mode mode();
    static QString status();
    // The overlay's widget (object name "statusOverlay"), made on first use.
    static QWidget *view();

private:
    StatusOverlay() = delete;
};
