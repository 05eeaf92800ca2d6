#pragma once

#include <QColor>
#include <QWidget>

// The row of page dots. A tap on the left of the current dot goes one page back, on the right one
// page on; both are reported.
class PageControl final : public QWidget
{
    Q_OBJECT

public:
    explicit PageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    void setPageIndicatorTintColor(const QColor &color);
    void setCurrentPageIndicatorTintColor(const QColor &color);

    static constexpr qreal kDotSize = 7;
    static constexpr qreal kDotPitch = 16;

Q_SIGNALS:
    // A tap that moved the page.
    void valueChanged(int page);
    // Every tap, after the page moved (touch-up-inside).
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateVisibility();

    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSinglePage = false;
    QColor m_tint = QColor(255, 255, 255, 110);
    QColor m_currentTint = Qt::white;
};
