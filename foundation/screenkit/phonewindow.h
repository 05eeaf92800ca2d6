#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

// The main screen's bounds in points: (0, 0, W, H), portrait, from the configured screen size.
QRect mainScreenBounds();

// Fills the widget's background with the colour.
void fillBackground(QWidget *widget, const QColor &color);
// The white strip (0, 0, screen width, 10) that screens keep above their top bar.
QWidget *addTopStrip(QWidget *screen);

// The phone's window: a fixed portrait surface whose root layer holds the root screen, with
// overlays (presented screens, alerts, the status overlay) as siblings stacked above it.
// Switching the root clears the root layer only.
class PhoneWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit PhoneWindow(QWidget *parent = nullptr);
    ~PhoneWindow() override;

    // The window screens and overlays attach to (the last one made that still exists).
    static PhoneWindow *keyWindow();

    // Replaces the root: the previous root is deleted once control returns to the event loop.
    void setRootViewController(QWidget *root);
    QWidget *rootViewController() const { return m_root.data(); }
    QWidget *rootLayer() const { return m_rootLayer; }

    // Puts a widget above the root layer (and above earlier overlays), covering the window
    // unless it has its own geometry.
    void addOverlay(QWidget *overlay, bool fillWindow = true);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_rootLayer = nullptr;
    QPointer<QWidget> m_root;
};
