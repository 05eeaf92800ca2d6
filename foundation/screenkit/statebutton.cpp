/*
 * Draws a button whose title, title colour, image, background colour and background image are kept
 * per state in hashes. Each is read through lookup, which falls back to the Normal entry.
 * currentState picks one state by priority, and paintEvent draws that state's background,
 * foreground image and elided title, then a pressed tint and the border. Setters that change the
 * size (title, image, font) call updateGeometry so layouts ask sizeHint again; the others only
 * repaint.
 */
#include "foundation/screenkit/statebutton.h"

#include "foundation/util/fonts.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

StateButton::StateButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Only Normal gets a title colour here, so every other state draws in white until it is given
    // its own colour.
    m_titleFont = systemFontOfSize(15);
    m_titleColors.insert(State::Normal, Qt::white);
}

StateButton::StateButton(const QString &title, QWidget *parent) : StateButton(parent)
{
    setTitle(title);
}

void StateButton::setTitle(const QString &title, State state)
{
    m_titles.insert(state, title);
    // Only the Normal title is copied into QAbstractButton's text, so text() returns it; titles of
    // other states live only in the hash.
    if (state == State::Normal)
        setText(title);
    updateGeometry();
    update();
}

QString StateButton::title(State state) const
{
    // A state without its own title returns the Normal one; with neither set, an empty string.
    return lookup(m_titles, state);
}

void StateButton::setTitleColor(const QColor &color, State state)
{
    m_titleColors.insert(state, color);
    update();
}

QColor StateButton::titleColor(State state) const
{
    return lookup(m_titleColors, state);
}

void StateButton::setImage(const QPixmap &image, State state)
{
    m_images.insert(state, image);
    updateGeometry();
    update();
}

QPixmap StateButton::image(State state) const
{
    return lookup(m_images, state);
}

void StateButton::setBackgroundImage(const QPixmap &image, State state)
{
    m_backgroundImages.insert(state, image);
    update();
}

QPixmap StateButton::backgroundImage(State state) const
{
    return lookup(m_backgroundImages, state);
}

void StateButton::setBackgroundColor(const QColor &color, State state)
{
    m_backgroundColors.insert(state, color);
    update();
}

QColor StateButton::backgroundColor(State state) const
{
    return lookup(m_backgroundColors, state);
}

void StateButton::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    updateGeometry();
    update();
}

void StateButton::setTitleEdgeInsets(const QMarginsF &insets)
{
    m_titleInsets = insets;
    update();
}

void StateButton::setContentAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped because paintEvent always centres the content vertically, so only
    // left, right or centre take effect.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void StateButton::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void StateButton::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void StateButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

StateButton::State StateButton::currentState() const
{
    // The order sets the priority: a disabled button draws Disabled even while down, and a pressed
    // selected button draws Highlighted.
    if (!isEnabled())
        return State::Disabled;
    if (isDown())
        return State::Highlighted;
    if (m_selected)
        return State::Selected;
    return State::Normal;
}

QSize StateButton::sizeHint() const
{
    // Measured from the Normal title and image only, without the title insets. Example: a title 60
    // wide in an 18-high font with a 20×20 image gives 60+20+16 = 96 by max(18,20)+8 = 28.
    const QFontMetrics fm(m_titleFont);
    const QSizeF img = image().deviceIndependentSize();
    const int w = fm.horizontalAdvance(title()) + qRound(img.width()) + 16;
    const int h = qMax(fm.height(), qRound(img.height())) + 8;
    return QSize(w, h);
}

void StateButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const State state = currentState();
    const QRectF bounds = rect();

    QPainterPath shape;
    shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    // The rounded path is used as a clip only when there is a radius, so square buttons draw
    // unclipped.
    if (m_cornerRadius > 0)
        p.setClipPath(shape);

    const QColor background = backgroundColor(state);
    if (background.isValid())
        p.fillRect(bounds, background);
    const QPixmap backgroundPicture = backgroundImage(state);
    if (!backgroundPicture.isNull())
        p.drawPixmap(bounds, backgroundPicture, QRectF(backgroundPicture.rect()));

    // Without a highlighted look of its own, a pressed button darkens its background, or fades
    // its content when it has no background.
    const bool plainHighlight = state == State::Highlighted && !m_backgroundColors.contains(State::Highlighted)
                                && !m_backgroundImages.contains(State::Highlighted);
    // A fully transparent colour counts as no background, so such a button fades its content
    // instead of getting the dark tint.
    const bool hasBackground = (background.isValid() && background.alpha() > 0) || !backgroundPicture.isNull();
    if (plainHighlight && !hasBackground)
        p.setOpacity(0.4);

    // The foreground image keeps its size unless it does not fit, then it shrinks to fit.
    const QPixmap picture = image(state);
    QSizeF pictureSize = picture.isNull() ? QSizeF() : picture.deviceIndependentSize();
    // Scaled with its aspect kept: a 40×40 image in a 30-high button is drawn 30×30.
    if (!pictureSize.isEmpty() && (pictureSize.width() > bounds.width() || pictureSize.height() > bounds.height()))
        pictureSize.scale(bounds.size(), Qt::KeepAspectRatio);

    const QString text = title(state);
    const QRectF content = bounds.marginsRemoved(m_titleInsets);
    const QFontMetricsF fm(m_titleFont);
    // The title gets at most the width the image leaves inside the insets; a longer title is
    // elided in the middle when drawn.
    const qreal textWidth =
        text.isEmpty() ? 0 : qMin(fm.horizontalAdvance(text), content.width() - pictureSize.width());
    const qreal total = pictureSize.width() + textWidth;
    // Centred by default: in a 100-wide content area with 60 of image and title, drawing starts at
    // left + 20. Left or right alignment replaces this.
    qreal x = content.left() + (content.width() - total) / 2.0;
    if (m_alignment & Qt::AlignLeft)
        x = content.left();
    else if (m_alignment & Qt::AlignRight)
        x = content.right() - total;

    if (!pictureSize.isEmpty()) {
        // The image is centred vertically in the full bounds, not in the inset area the title
        // uses.
        const QRectF target(QPointF(x, bounds.top() + (bounds.height() - pictureSize.height()) / 2.0), pictureSize);
        p.drawPixmap(target, picture, QRectF(picture.rect()));
    }
    if (!text.isEmpty()) {
        p.setFont(m_titleFont);
        p.setPen(titleColor(state));
        const QRectF textRect(x + pictureSize.width(), content.top(), textWidth, content.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text, Qt::ElideMiddle, textRect.width() + 0.5));
    }

    // Opacity is reset so the pressed tint and the border are drawn at full strength even when the
    // content was faded.
    p.setOpacity(1.0);
    if (plainHighlight && hasBackground)
        p.fillRect(bounds, QColor(0, 0, 0, 40));

    if (m_borderWidth > 0) {
        // Clipping is turned off and the rectangle inset by half the pen width, so the whole
        // stroke lies inside the widget.
        p.setClipping(false);
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        const qreal half = m_borderWidth / 2.0;
        p.drawRoundedRect(bounds.adjusted(half, half, -half, -half), m_cornerRadius, m_cornerRadius);
    }
}

void StateButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Enabling or disabling changes the state currentState reports, so the button is repainted to
    // show it.
    if (event->type() == QEvent::EnabledChange)
        update();
}
