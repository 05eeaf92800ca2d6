#pragma once

#include "foundation/screenkit/qvimageview.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <type_traits>

class QNetworkReply;

// Keys of the info dictionary a tap hands to the target.
inline const QString RZImageViewExternKeyIndexTag = QStringLiteral("RZImageViewExternKeyIndexTag");
inline const QString RZImageViewExternKeyImageURL = QStringLiteral("RZImageViewExternKeyImageURL");
inline const QString RZImageViewExternKeyInfoDic = QStringLiteral("RZImageViewExternKeyInfoDic");

// The image view of the screenshot slots, the avatars and the banner: 4-point clipped corners,
// the picture covering the frame, a remote picture with a placeholder, and a tap reported to a
// target with an info dictionary that says which view it was (its tag) and what it shows (its
// address). The target is not kept alive: once it is gone, taps reach nobody.
class RZImageView : public QVImageView
{
    Q_OBJECT

public:
    using TouchUpinsideBlock = std::function<void(const QVariantMap &info)>;

    explicit RZImageView(const QRect &frame = {}, QWidget *parent = nullptr);
    ~RZImageView() override;

    // Stored in the info dictionary only; the widget itself has no tag.
    void setTag(qint64 tag);

    // The target's member receives the info dictionary on a tap; a later call replaces both.
    template<class Target>
    void addRZImageViewTouchUpinsideSelector(void (Target::*selector)(const QVariantMap &), Target *target)
    {
        static_assert(std::is_base_of_v<QObject, Target>, "a tap target is an object whose end the view can see");
        m_destTarget = target;
        m_touchUpinsideSeletor = [target, selector](const QVariantMap &info) { (target->*selector)(info); };
    }
    QObject *destTarget() const { return m_destTarget.data(); }

    // Stores the address in the info dictionary and shows the remote picture, with the
    // placeholder until it arrives (or for good, when the address cannot load).
    void setImageWithMVURL(const QUrl &url, const QPixmap &placeholder = {});
    void setImageInfo(const QVariantMap &info);
    // What a tap hands over; empty while nothing was stored.
    QVariantMap allInfoDic() const { return m_allInfoDic.value_or(QVariantMap()); }
    QVariantMap imageInfo() const { return m_imageInfo; }

    // A picture on top: centred at its own size when it fits, else filling the view.
    void addMVMaskImage(const QPixmap &image);
    QList<QRectF> maskImageFrames() const;

    // Dims the view to half while it is touched.
    bool changeAlpha() const { return m_changeAlpha; }
    void setChangeAlpha(bool changeAlpha) { m_changeAlpha = changeAlpha; }

    // The view's own download path: the picture goes through the two-level image cache
    // (XQImageCache) under its address. A new call cancels the running one.
    void loadImageFromURL(const QUrl &url);
    QUrl imageDownLoadURL() const { return m_imageDownLoadURL; }
    bool isDownloading() const { return !m_connection.isNull(); }

Q_SIGNALS:
    // The own download path put a picture on the view.
    void downloadedImageShown(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QVariantMap &info();
    void setDimmed(bool dimmed);
    void connectionDidFinishLoading(QNetworkReply *reply);

    std::optional<QVariantMap> m_allInfoDic;
    QVariantMap m_imageInfo;
    QPointer<QObject> m_destTarget;
    TouchUpinsideBlock m_touchUpinsideSeletor;
    bool m_changeAlpha = false;
    bool m_pressed = false;

    struct Mask
    {
        QPixmap image;
        QRectF frame;
    };
    QList<Mask> m_masks;

    QPointer<QNetworkReply> m_connection;
    QByteArray m_imageData;
    QUrl m_imageDownLoadURL;
};
