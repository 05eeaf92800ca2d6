// The home tab's advertisement carousel and its invitation share.
#include "account/membershortcuts.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/service/serviceenvelope.h"
#include "foundation/util/operatorcenter.h"
#include "platform/launcher.h"
#include "tasks/homepageviewcontroller.h"
#include "tasks/invitationshare.h"
#include "tasks/logging.h"
#include "tasks/tabblocks.h"

namespace {

// The carousel item at index i gets tag 666 + i, and foucusImageFrame subtracts this base back:
// tag 668 opens the third advertisement.
constexpr qint64 kFirstAdTag = 666;
// Height of the carousel row; it is added to m_hight once the carousel is placed.
constexpr int kCarouselHeight = 55;

} // namespace

// Asks web/load_ad with the phone id and the user id, passing the parameters through md5 first. A
// reply goes to adReplied. A failure logs and shows the unstable-network status.
void HomePageViewController::getADData()
{
    QVariantMap parameters{{QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
                           {QStringLiteral("userid"), userID()}};
    NetServiceEngine::sharedInstance()->getPath(
        this, QStringLiteral("web/load_ad"), md5(parameters),
        [this](const ServiceEnvelope &reply) { adReplied(reply); },
        [](const ServiceError &error) {
            qCWarning(lcHomePage) << "advertisements:" << error.toString();
            // Left as it was, so a page that never had a reply asks again when it comes back.
            StatusOverlay::showErrorWithStatus(FailureTexts::UnstableNetwork, 1.0);
        });
}

void HomePageViewController::adReplied(const ServiceEnvelope &reply)
{
    // Any reply replaces the list, an unusable one with an empty list: the page then stops
    // asking on every appearance.
    m_aryADData = advertisementsFromReply(reply);
    if (!reply.isSuccess())
        qCInfo(lcHomePage) << "advertisements refused with code" << reply.code();
    // Before the page is loaded the carousel waits; setViewData builds it at the bottom of its
    // restack.
    if (!m_aryADData->isEmpty() && m_mainIsLoaded)
        addADFrame();
}

void HomePageViewController::addADFrame()
{
    // Returns early when there is nothing to show, the carousel already exists (m_item set) or
    // there is no scroll view to hold it.
    if (!m_aryADData || m_aryADData->isEmpty() || m_item || !m_scrollView)
        return;
    QList<PVFocusImageItem> items;
    for (qsizetype i = 0; i < m_aryADData->size(); ++i)
        items.append(PVFocusImageItem(QStringLiteral("title1"), m_aryADData->at(i).imageURL, kFirstAdTag + i));
    // m_item marks the carousel as built, so later calls stop at the guard above.
    m_item = items.constLast();
    // A copy, so a tap resolves against the list the carousel shows even after a later reply
    // replaces m_aryADData.
    m_carouselAds = *m_aryADData;
    const int width = mainScreenBounds().width();
    // Placed at the current running height; m_hight then grows by the row and the content size
    // follows.
    auto *frame =
        new PVFocusImageFrame(QRect(0, m_hight, width, kCarouselHeight), this, items, m_scrollView->contentView());
    frame->setObjectName(QStringLiteral("adCarousel"));
    frame->setAutoScrolling(true);
    frame->show();
    m_bottomImageFrame = frame;
    m_hight += kCarouselHeight;
    updateContentSize(m_hight);
}

void HomePageViewController::foucusImageFrame(PVFocusImageFrame *, const PVFocusImageItem &item)
{
    // Maps the tag back to a list index; tags outside the shown list do nothing.
    const qint64 index = item.tag() - kFirstAdTag;
    if (index < 0 || index >= m_carouselAds.size())
        return;
    const addModel &ad = m_carouselAds.at(index);
    // Inside advertisements open as an untitled web page pushed from this controller.
    if (!ad.opensOutside()) {
        pushPlainWebPage(this, QString(), ad.touchUrl);
        return;
    }
    const QUrl url(ad.touchUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    // Only a valid http or https address reaches the launcher; any other scheme is logged and
    // dropped.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcHomePage) << "an advertisement outside the app must be a web address:" << ad.touchUrl;
        return;
    }
    Launcher::shared().openURL(url);
}

void HomePageViewController::shareAction()
{
    share();
}

void HomePageViewController::share()
{
    const qint32 code = invitationCode(userID());
    // The share menu may answer after this controller is gone; the guarded pointer turns such a
    // late callback into nothing.
    QPointer<HomePageViewController> self(this);
    ShareService::shared().showShareMenu(
        invitationPost(code),
        [self](SharePlatform, ShareResponseState state, const QVariantMap &, const ShareError &error, bool) {
            if (self)
                self->shareFinished(state, error);
        });
}

void HomePageViewController::shareFinished(ShareResponseState state, const ShareError &error)
{
    // A failure is logged and shown as an alert worded for its error code, a success is only
    // logged, and Begin and Cancel do nothing.
    switch (state) {
    case ShareResponseState::Fail:
        qCWarning(lcHomePage).noquote()
            << QStringLiteral("发布失败!error code == %1, error code == %2").arg(error.code).arg(error.description);
        AlertView::showAlert(QString(), shareFailureMessage(error.code));
        break;
    case ShareResponseState::Success:
        qCInfo(lcHomePage) << "shared";
        break;
    case ShareResponseState::Begin:
    case ShareResponseState::Cancel:
        break;
    }
}
