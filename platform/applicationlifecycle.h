#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The application's place in the phone's life cycle, read from its window: a minimised or
// hidden window is in the background, a visible one is active. Signals come in the phone's
// order: willResignActive then didEnterBackground; willEnterForeground then didBecomeActive.
// The first time the window shows, only didBecomeActive comes.
class ApplicationLifecycle final : public QObject
{
    Q_OBJECT

public:
    enum class State {
        NotRunning,
        Active,
        Background,
    };

    explicit ApplicationLifecycle(QObject *parent = nullptr);

    void watch(QWidget *window);
    State state() const { return m_state; }

Q_SIGNALS:
    void willResignActive();
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    void willTerminate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QPointer<QWidget> m_window;
    State m_state = State::NotRunning;
};
