// The task page's screenshot slots: their titles from the service, the slot area under the
// detail page, picking a photo for a slot, previewing and deleting it, and the example page.
#include "tasks/taskstartviewcontroller.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imagepreviewviewcontroller.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/photoaccess.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/dispatch.h"
#include "platform/photolibrary.h"
#include "platform/serviceaddress.h"
#include "tasks/logging.h"

#include <QLabel>
#include <QUrl>

#include <cmath>

namespace {

// Separates the slot titles within the service's upload_pic text.
const QString kSlotSeparator = QStringLiteral("&|&");
const QColor kSlotExampleBlue(51, 101, 239);
const QString kClassifyTip = QStringLiteral("提示：如聚划算商品无法加入购物车，请升级淘宝APP至最新版");
// Seconds between a picked photo reaching its slot and the picker being left.
constexpr double kPickerHandOverSeconds = 0.3;

// Images are keyed by slot index; for example, slot 2 is stored under "pict2".
QString slotKey(int slot)
{
    return QStringLiteral("pict") + QString::number(slot);
}

// Rounds measured text up so a label is never shorter than its text.
int ceilPoints(qreal value)
{
    return int(std::ceil(value));
}

} // namespace

// Destroyed views appear as null entries, so list positions still match slot numbers.
QList<RZImageView *> TaskStartViewController::imgViewArr() const
{
    QList<RZImageView *> views;
    for (const QPointer<RZImageView> &view : m_imgViewArr)
        views.append(view.data());
    return views;
}

// The task type is sent only when it is usable text; otherwise the request carries no parameters.
void TaskStartViewController::getImgTitleWithType()
{
    QVariantMap parameters;
    if (OperatorCenter::shareInstance()->isCurrentStringAvailable(m_taskType))
        parameters.insert(QStringLiteral("task_type"), m_taskType);
    // The slot titles are public: the request goes unsigned.
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("task/return_task_pic"), parameters,
        [this](const ServiceEnvelope &reply) { titlesReplied(reply); },
        [](const ServiceError &error) {
            // Without titles the page has no slots; the member can still leave or give up.
            qCInfo(lcTaskPage) << "slot titles:" << error.toString();
        });
}

void TaskStartViewController::titlesReplied(const ServiceEnvelope &reply)
{
    const std::optional<QVariantMap> data = reply.dataObject();
    // Only an exact success carrying a data object is used; anything else leaves the page without
    // slots.
    if (!reply.isSuccess(ServiceEnvelope::Match::Exact) || !data) {
        qCInfo(lcTaskPage).noquote() << "slot titles refused:" << reply.code();
        return;
    }
    const OperatorCenter *center = OperatorCenter::shareInstance();
    const QVariant titles = data->value(QStringLiteral("upload_pic"));
    // Slots are built only once: a reply that arrives after the area exists, or while the summary
    // shows, is ignored.
    if (!center->isCurrentStringAvailable(titles) || m_imageArea || m_showsSummary) {
        qCInfo(lcTaskPage) << "no slot titles in the reply, or the slots stand already";
        return;
    }
    // Example: the text "A&|&B&|&C" gives three titles, and so three slots.
    m_imgTileArr = titles.toString().split(kSlotSeparator);
    m_demandStr =
        QStringLiteral("任务要求:%1").arg(center->availableString(data->value(QStringLiteral("task_request"))));
    updateImgView();
}

void TaskStartViewController::updateImgView()
{
    if (!m_scrollView || m_imageArea || m_showsSummary)
        return;
    const OperatorCenter *center = OperatorCenter::shareInstance();
    const int width = mainScreenBounds().width();
    const int count = int(m_imgTileArr.size());
    // Five slots fit across a row: on a 375-point screen each is (375 - 60) / 5 = 63 points
    // square. Fewer than five slots get 20-point gaps, five or more get 10.
    const int side = (width - 60) / 5;
    const int margin = count < 5 ? 20 : 10;
    const int demandHeight = ceilPoints(center->textHeightForWidth(width - 20, 13, m_demandStr));

    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("imageArea"));
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, Qt::white);
    area->setPalette(palette);
    // Starts with the demand text and one row of slots with fixed spacing; a second row and the
    // tip add to it below.
    int areaHeight = side + demandHeight + 65;

    addPlainLabel(area, QRect(10, 5, width - 20, demandHeight), m_demandStr, systemFontOfSize(13), Palette::Accent,
                  QStringLiteral("demandLabel"))
        ->setWordWrap(true);

    const QString exampleTitle = QStringLiteral("查看示例截图");
    const int exampleWidth = ceilPoints(center->textWidthForHeight(20, 14, exampleTitle));
    auto *example = new StateButton(exampleTitle, area);
    example->setObjectName(QStringLiteral("exampleButton"));
    example->setFocusPolicy(Qt::NoFocus);
    example->setGeometry(width - exampleWidth - 10, demandHeight + 10, exampleWidth, 20);
    example->setTitleFont(systemFontOfSize(14));
    example->setTitleColor(kSlotExampleBlue);
    connect(example, &StateButton::clicked, this, &TaskStartViewController::exampleImg);

    int rowTop = demandHeight + 30;
    // Five or more slots use 10-point titles; otherwise the size depends on the operator center's
    // font setting.
    const int titleFont = count >= 5 ? 10 : (center->getFontWithSystem() ? 13 : 11);
    int lastTitleBottom = 0;
    m_imgViewArr.clear();
    for (int i = 0; i < count; ++i) {
        // Example with side 63 and margin 10: slot 0 sits at x 10, slot 1 at 83, slot 4 at 302.
        int x = margin + (side + margin) * i;
        // A second row from the sixth slot on; there is no third, later slots run on to the right.
        if (i >= 5 && count >= 6) {
            // Slot 5 restarts at the first column and moves the row down by one slot plus its
            // title, growing the area once; slot 6 then sits at x 83 on that row.
            x = margin + (side + margin) * (i - 5);
            if (i == 5) {
                areaHeight += side + 30;
                rowTop += side + 30;
            }
        }
        auto *slot = new RZImageView(QRect(x, rowTop, side, side), area);
        slot->setObjectName(QStringLiteral("slot%1").arg(i));
        slot->setImage(bundleImage(QStringLiteral("addPict")));
        slot->setCornerRadius(0);
        // Each view is given its index as tag, and the touch handler takes the slot from the index
        // tag in its info map.
        slot->setTag(i);
        slot->addRZImageViewTouchUpinsideSelector(&TaskStartViewController::imageDidTouchA, this);
        m_imgViewArr.append(slot);

        // Wider than its slot and centred under it.
        QLabel *title = addPlainLabel(area, QRect(x + side / 2 - (side + 20) / 2, rowTop + side + 5, side + 20, 20),
                                      m_imgTileArr.at(i), systemFontOfSize(titleFont), QColor(),
                                      QStringLiteral("slotTitle%1").arg(i));
        title->setAlignment(Qt::AlignCenter);
        lastTitleBottom = title->geometry().bottom() + 1;
    }

    // Classify 3 and 6 add the shopping-cart tip under the last title row, or at the top of the
    // area when there are no slots.
    const qint64 classify = leadingInteger(m_task_classify);
    if (classify == 3 || classify == 6) {
        const int tipTop = count == 0 ? 0 : lastTitleBottom + 10;
        const int tipHeight = ceilPoints(center->textHeightForWidth(width - 20, 12, kClassifyTip));
        addPlainLabel(area, QRect(10, tipTop, width - 20, tipHeight), kClassifyTip, systemFontOfSize(12),
                      Palette::SecondaryText, QStringLiteral("classifyTip"))
            ->setWordWrap(true);
        areaHeight += tipHeight + 10;
    }
    area->resize(width, areaHeight);

    // The submit button sits on the scroll content rather than in the area; setImageArea then
    // places both under the page.
    StateButton *submit =
        addAccentButton(QStringLiteral("提交任务"), m_scrollView->contentView(), QRect(20, 0, width - 40, 44));
    submit->setObjectName(QStringLiteral("comitBt"));
    submit->setFocusPolicy(Qt::NoFocus);
    submit->setTitleFont(systemFontOfSize(14));
    connect(submit, &StateButton::clicked, this, &TaskStartViewController::updateTaskInfo);
    // While a submission is held, the button shows it, and the same hold blocks any slot change in
    // imageDidTouchA.
    m_submitWrite.showHeldOn(submit);
    m_comitBt = submit;
    // Places the area and the button under the page as it stands now, loaded or not.
    setImageArea(area);
    submit->show();
}

void TaskStartViewController::imageDidTouchA(const QVariantMap &info)
{
    // The screenshots are those of the submission on its way: neither the picker nor the
    // preview's delete may change a slot until it is settled.
    if (m_submitWrite.isHeld())
        return;
    // The touched slot is remembered in m_touchLogo, and the picker's result lands in whichever
    // slot was touched last.
    m_touchLogo = info.value(RZImageViewExternKeyIndexTag).toInt();
    const int slot = m_touchLogo;
    // An empty slot opens the album after the access check; a filled one opens a preview whose
    // delete action empties it.
    if (!m_all_Pic_Dic.contains(slotKey(slot))) {
        preQueryUserAllowedAccessAlbum();
        return;
    }
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *preview = new ImagePreviewViewController(QPixmap::fromImage(m_all_Pic_Dic.value(slotKey(slot))));
    preview->setHidesBottomBarWhenPushed(true);
    QPointer<TaskStartViewController> self(this);
    preview->handleAUsuaBlock([self, slot] {
        if (!self)
            return;
        // The slot's view may already be gone, so both the index and the pointer are checked
        // before restoring the placeholder.
        if (slot < self->m_imgViewArr.size() && self->m_imgViewArr.at(slot))
            self->m_imgViewArr.at(slot)->setImage(bundleImage(QStringLiteral("addPict")));
        // The slot deleted is the one previewed, whatever was tapped since.
        self->m_touchLogo = slot;
        self->checkImageOutWithTouchLogo();
    });
    navigation->pushViewController(preview, true);
}

void TaskStartViewController::checkImageOutWithTouchLogo()
{
    // Only the stored image is dropped; the preview's delete handler restores the placeholder on
    // the view.
    m_all_Pic_Dic.remove(slotKey(m_touchLogo));
}

void TaskStartViewController::preQueryUserAllowedAccessAlbum()
{
    QPointer<TaskStartViewController> self(this);
    ::preQueryUserAllowedAccessAlbum(this, [self] {
        if (self)
            self->reStartAlbumPhotoPickerView();
    });
}

void TaskStartViewController::reStartAlbumPhotoPickerView()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The picker is created once and reused. Each open limits it to one photo and replaces both
    // result handlers, so only the latest page state is captured.
    if (!m_albumPhotoPicker)
        m_albumPhotoPicker = MVAlbumPickerController::keptPicker(this);
    m_albumPhotoPicker->setMaximumNumberOfPhotosToBeSelected(1);
    QPointer<TaskStartViewController> self(this);
    m_albumPhotoPicker->handleAlbumPickingMediaResultFinishBlock(
        [self](const QList<PhotoAsset> &assets) {
            if (!self)
                return;
            self->dealWithAlbumSelectAssets(assets);
            // The page is the context: the step runs only while it lives.
            dispatchAfter(kPickerHandOverSeconds, self, [self] { self->selectAlbumPickerDone(); });
        },
        [self](const std::optional<PhotoLibraryError> &) {
            // A picker error leaves the picker at once without changing any slot.
            if (self)
                self->selectAlbumPickerDone();
        });
    navigation->pushViewController(m_albumPhotoPicker, true);
}

void TaskStartViewController::dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets)
{
    if (assets.isEmpty())
        return;
    const OperatorCenter *center = OperatorCenter::shareInstance();
    QImage picked;
    // Every asset is turned upright, and the last readable one wins, so an unreadable asset never
    // replaces a good one.
    for (const PhotoAsset &asset : assets) {
        const QImage image = center->fixOrientation(asset.fullScreenImage(), ImageOrientation::Up);
        if (!image.isNull())
            picked = image;
    }
    if (picked.isNull()) {
        // A file that went or cannot be read leaves the slot empty rather than holding nothing.
        qCWarning(lcTaskPage) << "the picked photo cannot be read";
        return;
    }
    putPictureInSlot(m_touchLogo, picked);
}

void TaskStartViewController::putPictureInSlot(int slot, const QImage &image)
{
    // A slot index without a view is ignored, so no image is stored for it.
    if (slot < 0 || slot >= m_imgViewArr.size())
        return;
    m_all_Pic_Dic.insert(slotKey(slot), image);
    // If the view has been destroyed, the image is still kept in the dictionary.
    if (RZImageView *view = m_imgViewArr.at(slot))
        view->setImage(QPixmap::fromImage(image));
}

void TaskStartViewController::selectAlbumPickerDone()
{
    MVAlbumPickerController::leaveAlbumPicker(this);
}

void TaskStartViewController::exampleImg()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The task classify is percent-encoded before it is appended as the query value.
    const QString address = apiAddress(QStringLiteral("web/show_cutpic?task_classify="))
                            + QString::fromLatin1(QUrl::toPercentEncoding(m_task_classify));
    auto *page = new TWKCustemWebViewController(QStringLiteral("查看示例截图"), 1, address, true, false);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}
