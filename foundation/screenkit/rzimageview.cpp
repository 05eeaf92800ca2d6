#include "foundation/screenkit/rzimageview.h"

#include "foundation/screenkit/logging.h"
#include "foundation/screenkit/remoteimageloader.h"
#include "foundation/util/imagecache.h"
#include "platform/config.h"
#include "platform/dispatch.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace {

QNetworkAccessManager &downloads()
{
    // One client for every view's own downloads, living as long as the application.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(qApp);
        // A redirect may only keep or raise the scheme's safety (never towards file: or data:).
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *manager;
}

QString cacheKeyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

RZImageView::RZImageView(const QRect &frame, QWidget *parent) : QVImageView(frame, parent)
{
    // The corners, the covering picture and the clipping come with QVImageView.
    setAttribute(Qt::WA_Hover, false);
}

RZImageView::~RZImageView()
{
    if (m_connection)
        m_connection->abort();
}

QVariantMap &RZImageView::info()
{
    if (!m_allInfoDic)
        m_allInfoDic.emplace();
    return *m_allInfoDic;
}

void RZImageView::setTag(qint64 tag)
{
    info().insert(RZImageViewExternKeyIndexTag, tag);
}

void RZImageView::setImageWithMVURL(const QUrl &url, const QPixmap &placeholder)
{
    // A missing address cannot be handed to a target as "what the view shows".
    if (url.isEmpty())
        info().remove(RZImageViewExternKeyImageURL);
    else
        info().insert(RZImageViewExternKeyImageURL, url);
    setImageWithURL(url, placeholder);
}

void RZImageView::setImageInfo(const QVariantMap &imageInfo)
{
    m_imageInfo = imageInfo;
    info().insert(RZImageViewExternKeyInfoDic, imageInfo);
}

void RZImageView::addMVMaskImage(const QPixmap &image)
{
    if (image.isNull())
        return;
    const QRectF bounds = rect();
    const QSizeF size = image.deviceIndependentSize();
    QRectF frame = bounds;
    if (size.width() <= bounds.width() && size.height() <= bounds.height()) {
        frame = QRectF(QPointF(), size);
        frame.moveCenter(bounds.center());
    }
    m_masks.append({image, frame});
    update();
}

QList<QRectF> RZImageView::maskImageFrames() const
{
    QList<QRectF> frames;
    for (const Mask &mask : m_masks)
        frames.append(mask.frame);
    return frames;
}

void RZImageView::paintEvent(QPaintEvent *event)
{
    QVImageView::paintEvent(event);
    if (m_masks.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pictures on top are cut by the same corners as the view.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    p.setClipPath(clip);
    for (const Mask &mask : std::as_const(m_masks))
        p.drawPixmap(mask.frame, mask.image, QRectF(mask.image.rect()));
}

void RZImageView::setDimmed(bool dimmed)
{
    if (!dimmed) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.5);
    setGraphicsEffect(effect);
}

void RZImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = true;
    if (m_changeAlpha)
        setDimmed(true);
}

void RZImageView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_changeAlpha)
        setDimmed(false);
    // A touch that ends outside (a scroll view claiming the drag ends it far away) is no tap.
    const QPointF at = event->position();
    if (at.x() < 0 || at.y() < 0 || at.x() > width() || at.y() > height())
        return;
    if (m_destTarget && m_touchUpinsideSeletor)
        m_touchUpinsideSeletor(allInfoDic());
}

void RZImageView::loadImageFromURL(const QUrl &url)
{
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->abort();
        m_connection->deleteLater();
    }
    m_imageData.clear();
    m_imageDownLoadURL = url;
    // As the remote-image loader: a reply must never make the application read a local file.
    if (!RemoteImageLoader::isLoadable(url)) {
        qCInfo(lcRemoteImage) << "not downloading a picture from" << url.scheme() << "address";
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setTransferTimeout(Config::instance().networkTimeoutMs());
    // Qt asks for gzip by itself and unpacks the answer; a header set here would stop the
    // unpacking and hand over compressed bytes.
    QNetworkReply *reply = downloads().get(request);
    m_connection = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { m_imageData.append(reply->readAll()); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { connectionDidFinishLoading(reply); });
}

void RZImageView::connectionDidFinishLoading(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_connection)
        return;
    m_connection = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        qCInfo(lcRemoteImage) << "picture download failed:" << m_imageDownLoadURL.toDisplayString()
                              << reply->errorString();
        m_imageData.clear();
        return;
    }
    m_imageData.append(reply->readAll());
    const QString key = cacheKeyOf(m_imageDownLoadURL);
    XQImageCache *cache = XQImageCache::sharedInstance();
    QImage image = cache->imageForKey(key);
    if (image.isNull()) {
        image = QImage::fromData(m_imageData);
        if (image.isNull()) {
            // An error page or a broken file must not be kept as this address's picture.
            qCInfo(lcRemoteImage) << "not a picture:" << m_imageDownLoadURL.toDisplayString() << m_imageData.size()
                                  << "bytes";
            m_imageData.clear();
            return;
        }
        image.setDevicePixelRatio(devicePixelRatioF());
        cache->storeDataForKey(key, m_imageData);
        cache->insertImage(image, quint64(m_imageData.size()), key);
    }
    m_imageData.clear();
    const QUrl url = m_imageDownLoadURL;
    const QPointer<RZImageView> self(this);
    dispatchMain([self, image, url] {
        // A later download (or none) has taken over the view meanwhile.
        if (!self || self->m_imageDownLoadURL != url)
            return;
        self->setImage(QPixmap::fromImage(image));
        Q_EMIT self->downloadedImageShown(url);
    });
}
