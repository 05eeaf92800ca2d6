/*
 * Declares the tab button with its look settings and the geometry it computes for painting.
 * Setters that affect drawing store the value and call update, so the next paint uses it; the
 * carried-only setters just store. layoutForSize is not const because it caches whether an image
 * was ever named and fills in the minimum title height on first use. paintEvent calls it with the
 * widget's current size each time.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A tab of the main tab bar: a self-drawn button with an icon made from a bundle image (its
// alpha channel filled with a gradient) and a title under it; grey when not selected, the
// accent colour on white when selected.
class QVTabBarItem final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit QVTabBarItem(QWidget *parent = nullptr);

    QString tabImageWithName() const { return m_tabImageWithName; }
    void setTabImageWithName(const QString &name);
    QString tabTitle() const { return m_tabTitle; }
    void setTabTitle(const QString &title);

    // Look settings; an unset colour or font draws with the default.
    QFont tabTitleFont() const;
    void setTabTitleFont(const QFont &font);
    void setTextColor(const QColor &color)
    {
        m_textColor = color;
        update();
    }
    void setSelectedTextColor(const QColor &color)
    {
        m_selectedTextColor = color;
        update();
    }
    void setTabIconColors(const QList<QColor> &colors)
    {
        m_tabIconColors = colors;
        update();
    }
    void setTabIconColorsSelected(const QList<QColor> &colors)
    {
        m_tabIconColorsSelected = colors;
        update();
    }
    void setTabIconOuterGlowColorSelected(const QColor &color)
    {
        m_outerGlowColor = color;
        update();
    }
    void setStrokeColor(const QColor &color)
    {
        m_strokeColor = color;
        update();
    }
    void setTopEdgeColor(const QColor &color)
    {
        m_topEdgeColor = color;
        update();
    }
    void setTabIconPreRendered(bool preRendered)
    {
        m_tabIconPreRendered = preRendered;
        update();
    }
    void setGlossyIsHidden(bool hidden)
    {
        m_glossyIsHidden = hidden;
        update();
    }
    bool glossyIsHidden() const { return m_glossyIsHidden; }
    void setTitleIsHidden(bool hidden)
    {
        m_titleIsHidden = hidden;
        update();
    }
    // Only matters while the minimum title height is 0: the next layout stores this height minus
    // one as that minimum, and later changes here no longer affect it.
    void setTabBarHeight(qreal height)
    {
        m_tabBarHeight = height;
        update();
    }
    qreal tabBarHeight() const { return m_tabBarHeight; }
    // 0 asks layoutForSize to derive the minimum; a title shows when the item's height plus one
    // reaches this value, or when no image was ever named.
    void setMinimumHeightToDisplayTitle(qreal height)
    {
        m_minimumHeightToDisplayTitle = height;
        update();
    }
    qreal minimumHeightToDisplayTitle() const { return m_minimumHeightToDisplayTitle; }

    // Carried for the controller's look settings; nothing draws them.
    void setEdgeColor(const QColor &color) { m_edgeColor = color; }
    void setInnerStrokeColor(const QColor &color) { m_innerStrokeColor = color; }
    void setTabSelectedColors(const QList<QColor> &colors) { m_tabSelectedColors = colors; }
    void setTabIconShadowColor(const QColor &color) { m_tabIconShadowColor = color; }
    void setTabIconShadowOffset(const QSizeF &offset) { m_tabIconShadowOffset = offset; }
    void setBackgroundImageName(const QString &name) { m_backgroundImageName = name; }
    void setSelectedBackgroundImageName(const QString &name) { m_selectedBackgroundImageName = name; }

    bool isTabSelected() const { return m_selected; }
    void setTabSelected(bool selected);

    // The cross-fade a touch ends with.
    void animateContentWithDuration(double seconds);

    // The geometry the item draws with, for its own size.
    struct Layout
    {
        // Inset by 4 on the left and right, 6 at the top and 4 at the bottom.
        QRectF content;
        // The icon and title stacked, centred vertically within content.
        QRectF block;
        QRectF title;
        // Stays empty when there is no image, which makes drawIcon draw nothing.
        QRectF icon;
        bool titleShown = false;
    };
    Layout layoutForSize(const QSizeF &size);

    // 50 matches the controller's default bar height.
    QSize sizeHint() const override { return QSize(80, 50); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage iconImage() const;
    void drawIcon(QPainter &painter, const QRectF &rect);
    void drawTitle(QPainter &painter, const QRectF &rect);

    QString m_tabImageWithName;
    QString m_tabTitle;
    QFont m_tabTitleFont;
    // QFont has no unset state, so this flag decides whether tabTitleFont falls back to the bold
    // 11-point system font.
    bool m_hasTitleFont = false;
    QColor m_textColor;
    QColor m_selectedTextColor;
    QList<QColor> m_tabIconColors;
    QList<QColor> m_tabIconColorsSelected;
    QColor m_outerGlowColor;
    QColor m_strokeColor;
    QColor m_topEdgeColor;
    QColor m_edgeColor;
    QColor m_innerStrokeColor;
    QList<QColor> m_tabSelectedColors;
    QColor m_tabIconShadowColor;
    QSizeF m_tabIconShadowOffset;
    QString m_backgroundImageName;
    QString m_selectedBackgroundImageName;
    bool m_tabIconPreRendered = false;
    bool m_glossyIsHidden = false;
    bool m_titleIsHidden = false;
    // With both this and the minimum left at 0, the derived minimum is -1, so the title shows at
    // any height.
    qreal m_tabBarHeight = 0;
    qreal m_minimumHeightToDisplayTitle = 0;
    // Set once any image name is given and never cleared in this class.
    bool m_iconPresent = false;
    bool m_selected = false;
    // The snapshot and its opacity; it is painted over everything only while the opacity is above
    // 0.
    QImage m_fadeFrom;
    qreal m_fadeOpacity = 0;
};
