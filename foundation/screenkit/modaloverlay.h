#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class StateButton;

// The base of the alert view and the action sheet: a dimmed layer over the key window that
// takes every touch and key until one of its buttons is tapped. Overlays queue: one shows at a
// time, the next when it has closed. The completion receives the tapped button's index and runs
// after the overlay has left the window; an overlay that goes away without a tap (its window was
// closed) calls nothing.
//
// Tests find the buttons by object name: "modalButton0", "modalButton1", ... in index order.
class ModalOverlay : public QWidget
{
    Q_OBJECT

public:
    using Completion = std::function<void(int buttonIndex)>;

    ~ModalOverlay() override;

    // Queues the overlay; the overlay deletes itself once it has closed.
    void showWithCompletion(Completion completion = {});

    QStringList buttonTitles() const { return m_buttonTitles; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    StateButton *buttonAtIndex(int index) const;
    bool isShowing() const { return m_showing; }

    // The overlay on screen now, if any, and how many wait behind it.
    static ModalOverlay *showingOverlay();
    static int queuedCount();

protected:
    explicit ModalOverlay(QWidget *parent = nullptr);

    // Subclasses list their buttons in index order before the overlay is queued.
    void setButtonTitles(const QStringList &titles) { m_buttonTitles = titles; }
    // Builds the panel for the given window size; the buttons come from makeButton().
    virtual void layoutPanel(const QSize &windowSize) = 0;
    StateButton *makeButton(int index, QWidget *parent);
    // A light panel with rounded corners that clips the buttons laid on it.
    QWidget *makePanel(QWidget *parent);
    static void addHairline(QWidget *parent, const QRect &geometry);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The index Escape answers with; -1 for none.
    virtual int escapeIndex() const { return -1; }

private:
    void present();
    void finish(int index);
    static void showNext();

    QStringList m_buttonTitles;
    QList<StateButton *> m_buttons;
    Completion m_completion;
    bool m_queued = false;
    bool m_showing = false;
    bool m_finished = false;
};
