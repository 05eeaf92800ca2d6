/*
 * Builds and lays out one table row: a content view holding a text label, an image label and, for
 * the Value1 and Subtitle styles, a detail label, plus either an owner's accessory widget or a
 * drawn disclosure chevron at the right edge. layoutSubviews places everything from the cell's
 * current size. It reruns on resize, on accessory changes, and whenever the content view receives
 * a layout request, which the filter installed in the constructor catches. paintEvent draws the
 * background or highlight, the hairlines and the chevron from the state the table sets through
 * setSeparators, setSelected and setHighlighted. A left-button press highlights the cell, and a
 * release inside it passes the tap to the enclosing TableView through cellWasTapped.
 */
#include "foundation/screenkit/tableviewcell.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/util/fonts.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Left margin of the image and text, right margin of the text, and gap between the accessory view
// or chevron and the right edge.
constexpr int kCellMargin = 15;
// The chevron's box, measured from the right margin; paintEvent draws inside it.
constexpr int kDisclosureWidth = 8;
constexpr int kDisclosureHeight = 13;
// The content shrinks by this much for the disclosure mark.
constexpr int kDisclosureSpace = 33;

const QColor kDetailGrey(142, 142, 147);
const QColor kDisclosureGrey(199, 199, 204);

// Labels let mouse events through so presses reach the cell, which does the highlighting.
// Plain-text format keeps markup in row text from being rendered.
QLabel *makeLabel(QWidget *parent, const QFont &font, const QColor &color)
{
    auto *label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Lays out the cell whenever a label's text or pixmap changes what it needs.
class LayoutRequestFilter final : public QObject
{
public:
    // Parented to the cell, so the filter and its callback are deleted with it.
    LayoutRequestFilter(QObject *parent, std::function<void()> relayout)
        : QObject(parent), m_relayout(std::move(relayout))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            m_relayout();
        // Never swallows the event: the content view still handles its own layout request.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_relayout;
};

} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rect, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_imageView = new QLabel(m_contentView);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until layoutSubviews sees a pixmap on it.
    m_imageView->hide();
    m_textLabel = makeLabel(m_contentView, systemFontOfSize(17), Qt::black);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    switch (style) {
    case TableViewCellStyle::Default:
        break;
    case TableViewCellStyle::Value1:
        m_detailTextLabel = makeLabel(m_contentView, systemFontOfSize(17), kDetailGrey);
        m_detailTextLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case TableViewCellStyle::Subtitle:
        m_detailTextLabel = makeLabel(m_contentView, systemFontOfSize(12), Qt::black);
        break;
    }
    if (m_detailTextLabel)
        m_detailTextLabel->setObjectName(QStringLiteral("detailTextLabel"));
    // A child label whose size hint changes, for example through new text, posts a LayoutRequest
    // to its parent, the content view. The filter turns that into a fresh layout of the whole
    // cell.
    m_contentView->installEventFilter(new LayoutRequestFilter(this, [this] { layoutSubviews(); }));
    // The default size before the table places the cell; 44 is also the table's default row
    // height.
    resize(320, 44);
}

TableViewCell::~TableViewCell() = default;

// Returns the nearest TableView among the ancestors, or null for a cell not placed in a table;
// taps and presses then do nothing.
TableView *TableViewCell::tableView() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *table = qobject_cast<TableView *>(w))
            return table;
    }
    return nullptr;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    layoutSubviews();
    update();
}

void TableViewCell::setAccessoryView(QWidget *view)
{
    if (m_accessoryView == view)
        return;
    // The old accessory is deleted even though the owner supplied it. Because it is held by a
    // QPointer, a view deleted elsewhere reads as null here.
    if (m_accessoryView)
        m_accessoryView->deleteLater();
    m_accessoryView = view;
    if (view) {
        // Reparented so it is moved and drawn in the cell's coordinates.
        view->setParent(this);
        view->show();
    }
    layoutSubviews();
    update();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void TableViewCell::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TableViewCell::setSeparators(qreal bottomInset, bool top, const QColor &color)
{
    m_separatorInset = bottomInset;
    m_topSeparator = top;
    m_separatorColor = color;
    update();
}

void TableViewCell::layoutSubviews()
{
    const int width = this->width();
    const int height = this->height();
    int contentWidth = width;
    if (m_accessoryView) {
        const QSize size = m_accessoryView->size();
        m_accessoryView->move(width - kCellMargin - size.width(), (height - size.height()) / 2);
        // The content ends 5 px to the left of the accessory view.
        contentWidth = m_accessoryView->x() - 5;
    } else if (m_accessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
        // Example: width 320 gives contentWidth 287, leaving room for the chevron that paintEvent
        // draws.
        contentWidth = width - kDisclosureSpace;
    }
    m_contentView->setGeometry(0, 0, contentWidth, height);

    int textX = kCellMargin;
    const QPixmap pixmap = m_imageView->pixmap();
    m_imageView->setVisible(!pixmap.isNull());
    if (!pixmap.isNull()) {
        const QSize size = pixmap.deviceIndependentSize().toSize();
        m_imageView->setGeometry(kCellMargin, (height - size.height()) / 2, size.width(), size.height());
        // right() + 1 is the first x past the image, and the text starts one margin after it.
        textX = m_imageView->geometry().right() + 1 + kCellMargin;
    }
    // Clamped so a very narrow cell gives labels zero width rather than a negative one.
    const int textWidth = std::max(0, contentWidth - textX - kCellMargin);

    switch (m_style) {
    case TableViewCellStyle::Default:
        m_textLabel->setGeometry(textX, 0, textWidth, height);
        break;
    case TableViewCellStyle::Value1: {
        const int wanted = m_textLabel->sizeHint().width();
        const int detailWanted = m_detailTextLabel->sizeHint().width();
        // The title keeps its width; the detail takes what is left, right-aligned.
        const int titleWidth = std::min(wanted, std::max(textWidth - detailWanted - 10, textWidth / 2));
        m_textLabel->setGeometry(textX, 0, titleWidth, height);
        const int detailX = textX + titleWidth + 10;
        m_detailTextLabel->setGeometry(detailX, 0, std::max(0, textX + textWidth - detailX), height);
        break;
    }
    case TableViewCellStyle::Subtitle: {
        const int titleHeight = m_textLabel->sizeHint().height();
        // An empty detail takes no height, so the title centres on its own.
        const int detailHeight = m_detailTextLabel->text().isEmpty() ? 0 : m_detailTextLabel->sizeHint().height();
        // Example: height 44, title 20, detail 15 gives top (44 − 37) / 2 = 3. The title spans
        // 3–23 and the detail starts at 25, after a 2 px gap.
        const int top = (height - titleHeight - detailHeight - 2) / 2;
        m_textLabel->setGeometry(textX, top, textWidth, titleHeight);
        m_detailTextLabel->setGeometry(textX, top + titleHeight + 2, textWidth, detailHeight);
        break;
    }
    }
}

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // With selection style None, a selected or highlighted row still paints its plain background.
    const bool lit = (m_highlighted || m_selected) && m_selectionStyle != TableViewCellSelectionStyle::None;
    painter.fillRect(rect(), lit ? highlightColor() : m_backgroundColor);
    // The bottom hairline fills the last pixel row from the inset to the right edge; a negative
    // inset draws none.
    if (m_separatorInset >= 0)
        painter.fillRect(QRectF(m_separatorInset, height() - 1, width() - m_separatorInset, 1), m_separatorColor);
    if (m_topSeparator)
        painter.fillRect(QRectF(0, 0, width(), 1), m_separatorColor);
    // The chevron is drawn only without an accessory view, the same priority layoutSubviews uses
    // for width.
    if (m_accessoryType == TableViewCellAccessoryType::DisclosureIndicator && !m_accessoryView) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(kDisclosureGrey, 2.0);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // Example: 320×44 gives x 297 and y 15.5, so the chevron runs from (298, 16.5) to (304,
        // 22) and back to (298, 27.5).
        const qreal x = width() - kCellMargin - kDisclosureWidth;
        const qreal y = (height() - kDisclosureHeight) / 2.0;
        QPainterPath chevron;
        chevron.moveTo(x + 1, y + 1);
        chevron.lineTo(x + kDisclosureWidth - 1, y + kDisclosureHeight / 2.0);
        chevron.lineTo(x + 1, y + kDisclosureHeight - 1);
        painter.drawPath(chevron);
    }
}

void TableViewCell::mousePressEvent(QMouseEvent *event)
{
    TableView *table = tableView();
    // An ignored press goes on to the parent widget, so the cell neither highlights nor claims the
    // matching release.
    if (event->button() != Qt::LeftButton || !table || !table->allowsSelection()) {
        event->ignore();
        return;
    }
    // Remembers that this cell accepted the press, so a release without one is ignored.
    m_pressed = true;
    setHighlighted(true);
    event->accept();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    setHighlighted(false);
    event->accept();
    // A release away from the row (or the cancel of a drag) selects nothing.
    if (rect().contains(event->position().toPoint())) {
        if (TableView *table = tableView())
            table->cellWasTapped(this);
    }
}
