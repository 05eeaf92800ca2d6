/*
 * Sizes the window to the configured screen size and hosts one root screen in a layer that fills
 * the window, with overlays placed above that layer. Changing the root wraps the swap in
 * appearance callbacks on both screens and clears everything else from the layer. The free helpers
 * give the screen bounds, fill a solid background, and add a white strip along the top.
 */
#include "foundation/screenkit/phonewindow.h"

#include "foundation/screenkit/viewcontroller.h"
#include "platform/config.h"

#include <QPalette>

namespace {
// Holds the last window built; because it is a guarded pointer, keyWindow returns null once that
// window is destroyed.
QPointer<PhoneWindow> g_keyWindow;
}

QRect mainScreenBounds()
{
    return QRect(QPoint(0, 0), Config::instance().screenSize());
}

void fillBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QWidget *addTopStrip(QWidget *screen)
{
    auto *strip = new QWidget(screen);
    strip->setObjectName(QStringLiteral("topStrip"));
    strip->setGeometry(0, 0, mainScreenBounds().width(), 10);
    fillBackground(strip, Qt::white);
    return strip;
}

PhoneWindow::PhoneWindow(QWidget *parent) : QWidget(parent)
{
    setFixedSize(mainScreenBounds().size());
    fillBackground(this, Qt::white);
    m_rootLayer = new QWidget(this);
    m_rootLayer->setObjectName(QStringLiteral("rootLayer"));
    m_rootLayer->setGeometry(rect());
    g_keyWindow = this;
}

PhoneWindow::~PhoneWindow() = default;

PhoneWindow *PhoneWindow::keyWindow()
{
    return g_keyWindow.data();
}

void PhoneWindow::setRootViewController(QWidget *root)
{
    // Setting the same root again does nothing, and sends no appearance callbacks either.
    if (m_root == root)
        return;
    QPointer<ViewController> leaving = qobject_cast<ViewController *>(m_root.data());
    QPointer<ViewController> coming = qobject_cast<ViewController *>(root);
    // Both screens begin without animation before the swap and end after it, so each one sees the
    // whole change.
    if (leaving)
        leaving->beginAppearanceTransition(false, false);
    if (coming)
        coming->beginAppearanceTransition(true, false);
    // Every child of the root layer goes, not just the old root: the layer is the root's alone.
    const auto children = m_rootLayer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child == root)
            continue;
        child->hide();
        child->deleteLater();
    }
    m_root = root;
    if (root) {
        root->setParent(m_rootLayer);
        root->setGeometry(m_rootLayer->rect());
        root->show();
    }
    if (leaving)
        leaving->endAppearanceTransition();
    if (coming)
        coming->endAppearanceTransition();
}

void PhoneWindow::addOverlay(QWidget *overlay, bool fillWindow)
{
    overlay->setParent(this);
    // Without fillWindow the overlay keeps its own geometry; either way it sits above the root
    // layer.
    if (fillWindow)
        overlay->setGeometry(rect());
    overlay->raise();
    overlay->show();
}

void PhoneWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_rootLayer->setGeometry(rect());
    if (m_root)
        m_root->setGeometry(m_rootLayer->rect());
}
