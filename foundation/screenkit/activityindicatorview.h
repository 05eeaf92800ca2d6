#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// The spinning wheel: twelve spokes whose brightness runs round while animating.
class ActivityIndicatorView final : public QWidget
{
    Q_OBJECT

public:
    enum class Style { White, WhiteLarge, Gray };

    explicit ActivityIndicatorView(Style style = Style::White, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    void setStyle(Style style);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // Hidden while stopped (the default), as the phone's spinner is.
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    QSize sizeHint() const override;

    // Draws the spokes into rect; step (0-11) is the brightest spoke. Shared with the overlay.
    static void paintSpokes(QPainter &painter, const QRectF &rect, const QColor &color, int step);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
    QTimer *m_timer = nullptr;
};
