#pragma once

#include <QPixmap>
#include <QString>

// One page of the banner carousel: a title, a picture given at hand or the address of a remote
// one, and the caller's tag.
class PVFocusImageItem final
{
public:
    PVFocusImageItem() = default;
    // The form the screens use: the picture comes from the address.
    PVFocusImageItem(const QString &title, const QString &imageURL, qint64 tag)
        : m_title(title), m_imageURL(imageURL), m_tag(tag)
    {}
    PVFocusImageItem(const QString &title, const QPixmap &image, qint64 tag)
        : m_title(title), m_image(image), m_tag(tag)
    {}
    static PVFocusImageItem itemWithTitle(const QString &title, const QPixmap &image, qint64 tag)
    {
        return PVFocusImageItem(title, image, tag);
    }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image) { m_image = image; }
    QString imageURL() const { return m_imageURL; }
    void setImageURL(const QString &imageURL) { m_imageURL = imageURL; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

private:
    QString m_title;
    QPixmap m_image;
    QString m_imageURL;
    qint64 m_tag = 0;
};
