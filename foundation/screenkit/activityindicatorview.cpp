/*
 * Draws a spinner of twelve spokes whose brightest spoke steps round on an 80 ms timer. The widget
 * and the static paintSpokes share the drawing, so another widget can paint the same wheel. With
 * hidesWhenStopped on, by default, it shows only while animating.
 */
#include "foundation/screenkit/activityindicatorview.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
constexpr int kSpokes = 12;

QColor colorFor(ActivityIndicatorView::Style style)
{
    return style == ActivityIndicatorView::Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
}
} // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget *parent)
    : QWidget(parent), m_style(style), m_color(colorFor(style)), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve steps of 80 ms make one full turn every 960 ms.
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    resize(sizeHint());
    // Hidden from the start because m_hidesWhenStopped is true by default.
    setVisible(!m_hidesWhenStopped);
}

void ActivityIndicatorView::setStyle(Style style)
{
    m_style = style;
    // The colour is reset to the style's colour, replacing any setColor; the size from
    // construction is kept.
    m_color = colorFor(style);
    update();
}

void ActivityIndicatorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    m_timer->start();
    show();
    update();
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    m_timer->stop();
    if (m_hidesWhenStopped)
        hide();
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating the wheel stays visible; the new setting applies at the next stop.
    if (!m_animating)
        setVisible(!hides);
}

QSize ActivityIndicatorView::sizeHint() const
{
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicatorView::paintSpokes(QPainter &painter, const QRectF &rect, const QColor &color, int step)
{
    const qreal side = qMin(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    // Pen width is a proportion of the side with a 1.5 floor, so the 20-point wheel gets about
    // 1.8.
    QPen pen(color, qMax<qreal>(1.5, side / 11.0), Qt::SolidLine, Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at 'step' is brightest; the ones behind it fade.
        const int age = (step - i + kSpokes) % kSpokes;
        QColor c = color;
        // Alpha falls from full at age 0 to a quarter at age 11: with step 3, spoke 3 is full and
        // spoke 4 is the faintest.
        c.setAlphaF(color.alphaF() * (1.0 - 0.75 * age / (kSpokes - 1)));
        pen.setColor(c);
        painter.setPen(pen);
        // Minus a quarter turn puts spoke 0 at the top; with y growing downward, higher indexes
        // run clockwise.
        const qreal angle = 2.0 * M_PI * i / kSpokes - M_PI / 2.0;
        const QPointF dir(std::cos(angle), std::sin(angle));
        // The outer end is pulled in by half the pen width so the round cap stays inside the
        // rectangle.
        painter.drawLine(centre + dir * inner, centre + dir * (outer - pen.widthF() / 2.0));
    }
    painter.restore();
}

void ActivityIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A stopped wheel is drawn as step 0 whatever step it stopped on.
    paintSpokes(painter, rect(), m_color, m_animating ? m_step : 0);
}
