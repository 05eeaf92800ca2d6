#pragma once

#include <QColor>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

// The image view: a picture scaled by its content mode, optionally with rounded, clipping corners.
// It can show a remote picture: the placeholder shows until the loader delivers; one load per
// view, the last address set wins; an address that is missing or not http(s) keeps the placeholder.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    void setBackgroundColor(const QColor &color);

    void setImageWithURL(const QUrl &url, const QPixmap &placeholder = {});
    QUrl imageURL() const { return m_url; }
    bool isLoading() const { return m_loading; }

    // Where the picture lands inside the view for a picture of the given point size.
    static QRectF targetRect(const QSizeF &image, const QRectF &bounds, ContentMode mode);

Q_SIGNALS:
    // A remote load for the current address ended; ok is false when it failed.
    void imageLoaded(const QUrl &url, bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    qreal m_cornerRadius = 0;
    QColor m_background;
    QUrl m_url;
    quint64 m_loadSerial = 0;
    bool m_loading = false;
};
