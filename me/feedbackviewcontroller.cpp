/*
 * Builds and runs the feedback form: a text view with a hint label over it, three screenshot slots
 * and a submit button, all placed at fixed points from the screen width. Slot taps go through
 * imageBeTouched, which either previews a filled slot or, after the photo access check, pushes the
 * kept album picker. The picker's result lands in the slot whose tag was tapped last (m_touchID),
 * and m_images mirrors what each slot shows. Submitting checks the written length, signs the text
 * fields, adds the pictures and posts through the write guard that the submit button is tied to.
 */
#include "me/feedbackviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/formtextview.h"
#include "foundation/screenkit/imagepreviewviewcontroller.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/photoaccess.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "me/logging.h"
#include "platform/dispatch.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtMath>

#include <algorithm>

namespace {

const QString kHint =
    QStringLiteral("如在做任务中遇到问题，或有意见和建议，请反馈给我们，帮助我们改进！最多可输入150字");
const QString kTooShort = QStringLiteral("字数太少，请至少输入5个字");
const QString kFeedbackFailed = QStringLiteral("网络不给力呀.");
// Must match the three null images m_images starts with; slotIndex and setSlotImage bound every
// slot index by it.
constexpr int kSlotCount = 3;

// The characters of a text that are not blanks: blanks alone say nothing.
qsizetype writtenLength(const QString &text)
{
    // Counts non-space characters only, so "  a b  " has a size of 7 but a written length of 2 and
    // is refused by the minimum of 5; the maximum in textViewDidChange counts raw size instead.
    return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

QPixmap emptySlotImage()
{
    // The picture an empty slot shows, both when it is created and again when a preview's delete
    // clears it.
    return bundleImage(QStringLiteral("addPict"));
}

} // namespace

FeedBackViewController::FeedBackViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("feedBack"));
    setTitle(QStringLiteral("问题反馈"));
}

FeedBackViewController::~FeedBackViewController() = default;

void FeedBackViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // The bar is added before the form, whose text view starts at y 74 beneath it.
    initializedNavigationBar();
    creatSubviews();
}

void FeedBackViewController::viewDidAppear(bool animated)
{
    CustomViewController::viewDidAppear(animated);
    // The text has the keyboard from the start, and again after the picker or the preview.
    m_quetionsView->becomeFirstResponder();
}

void FeedBackViewController::initializedNavigationBar()
{
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("问题反馈"));
}

void FeedBackViewController::creatSubviews()
{
    // All horizontal sizes below derive from this width, taken once while the form is built.
    const int width = mainScreenBounds().width();

    m_quetionsView = new FormTextView(this);
    m_quetionsView->setObjectName(QStringLiteral("quetionsView"));
    m_quetionsView->setGeometry(0, 74, width, 100);
    m_quetionsView->setFont(systemFontOfSize(15));
    m_quetionsView->setFrameShape(QFrame::NoFrame);
    m_quetionsView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    // Each edit runs textViewDidChange, which cuts an overlong text and shows or hides the hint.
    connect(m_quetionsView, &FormTextView::textDidChange, this, &FeedBackViewController::textViewDidChange);
    m_quetionsView->show();

    // Measured for the label's wrapped width (width - 10) at 13 points so the whole hint fits;
    // qCeil rounds a fractional height up so the last line is not clipped.
    const int hintHeight = qCeil(OperatorCenter::shareInstance()->textHeightForWidth(width - 10, 13, kHint));
    m_placeHolder = new Label(this);
    m_placeHolder->setObjectName(QStringLiteral("placeHolder"));
    m_placeHolder->setTextFormat(Qt::PlainText);
    m_placeHolder->setFont(systemFontOfSize(13));
    m_placeHolder->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::SecondaryText.name()));
    m_placeHolder->setWordWrap(true);
    m_placeHolder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_placeHolder->setText(kHint);
    // Sits inside the text view's frame: 10 points below its top (84 against 74) and 5 in from
    // each side.
    m_placeHolder->setGeometry(5, 84, width - 10, hintHeight);
    // A tap on the hint is a tap on the text under it.
    m_placeHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeHolder->show();

    auto *panel = new QWidget(this);
    // Starts 5 points under the text view (74 + 100) and is 110 high, room for the 60-point slots
    // and the titles under them.
    panel->setGeometry(0, 179, width, 110);
    fillBackground(panel, Qt::white);
    const QString slotTitle = QStringLiteral("上传截图");
    const int titleWidth = qCeil(OperatorCenter::shareInstance()->textWidthForHeight(20, 15, slotTitle));
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots are 60 wide at x 20, 100 and 180: 80 apart, leaving a 20-point gap between them.
        auto *slotView = new RZImageView(QRect(20 + 80 * i, 10, 60, 60), panel);
        slotView->setObjectName(QStringLiteral("RZImg%1").arg(i + 1));
        slotView->setCornerRadius(0);
        slotView->setImage(emptySlotImage());
        // The tag is what the tap info carries back; slotIndex turns kFirstSlotTag + i back into
        // i.
        slotView->setTag(kFirstSlotTag + i);
        slotView->addRZImageViewTouchUpinsideSelector(&FeedBackViewController::imageBeTouched, this);
        m_slots.append(slotView);

        auto *title = new Label(panel);
        title->setTextFormat(Qt::PlainText);
        title->setFont(systemFontOfSize(15));
        title->setText(slotTitle);
        // The measured width has 3 points per character to spare: centred in it, the text stands
        // under its slot instead of 6 points to the left.
        title->setAlignment(Qt::AlignCenter);
        // QRect::center counts from the last pixel and rounds down: for the first slot (20, 10,
        // 60, 60) it gives (49, 39), and the (1, 1) moves it to the true midpoint (50, 40).
        const QPoint centre = slotView->geometry().center() + QPoint(1, 1);
        // The title's centre lines up with the slot's and its top is centre y + 40, so for the
        // first slot it spans y 80 to 100, 10 points under the slot's bottom edge at 70.
        title->setGeometry(centre.x() - titleWidth / 2, centre.y() + 50 - 10, titleWidth, 20);
    }
    panel->show();

    // Placed at 299, 10 points under the slot panel (179 + 110).
    m_upload_Btn = addAccentButton(QStringLiteral("提交"), this, QRect(10, 299, width - 20, 40));
    m_upload_Btn->setObjectName(QStringLiteral("upload_Btn"));
    m_upload_Btn->setTitleColor(Qt::white, StateButton::State::Disabled);
    connect(m_upload_Btn, &StateButton::clicked, this, &FeedBackViewController::uploadQuetions);
    // From here the write guard shows its held state on this button; uploadQuetions checks the
    // same guard before sending.
    m_feedbackWrite.showHeldOn(m_upload_Btn);
    m_upload_Btn->show();
}

void FeedBackViewController::mousePressEvent(QMouseEvent *event)
{
    // Presses that no child takes arrive here, so a tap beside the form ends editing; a tap on the
    // hint reaches the text view because the hint lets mouse events through.
    m_quetionsView->resignFirstResponder();
    CustomViewController::mousePressEvent(event);
}

void FeedBackViewController::textViewDidChange()
{
    const QString text = m_quetionsView->text();
    // The limit is on size() in UTF-16 units, unlike the minimum's count of non-blank characters;
    // where to cut is left to FormTextView::truncated.
    if (text.size() > kMaximumLength)
        m_quetionsView->setText(FormTextView::truncated(text, kMaximumLength));
    // Read again after a possible cut; a text of blanks alone is not empty and hides the hint.
    m_placeHolder->setVisible(m_quetionsView->text().isEmpty());
}

int FeedBackViewController::slotIndex(qint64 tag) const
{
    // Any tag outside the three slots, including the 0 m_touchID starts with, gives -1, which
    // setSlotImage and imageBeTouched both ignore.
    const qint64 index = tag - kFirstSlotTag;
    return index >= 0 && index < kSlotCount ? int(index) : -1;
}

void FeedBackViewController::setSlotImage(int index, const QImage &image)
{
    if (index < 0 || index >= kSlotCount)
        return;
    // m_images and the slot view are kept in step; a null image means empty and puts the
    // placeholder back.
    m_images[index] = image;
    m_slots.at(index)->setImage(image.isNull() ? emptySlotImage() : QPixmap::fromImage(image));
}

void FeedBackViewController::imageBeTouched(const QVariantMap &info)
{
    // Remembered because the picker's result arrives later without any tag of its own.
    m_touchID = info.value(RZImageViewExternKeyIndexTag).toLongLong();
    const int index = slotIndex(m_touchID);
    if (index < 0)
        return;
    // A filled slot opens the preview instead of the picker, so replacing a picture takes a delete
    // first.
    if (!m_images.at(index).isNull()) {
        showPreview(index);
        return;
    }
    // The access check may answer later; the guard drops the answer if the form has been destroyed
    // by then.
    QPointer<FeedBackViewController> guard(this);
    preQueryUserAllowedAccessAlbum(this, [guard] {
        if (guard)
            guard->reStartAlbumPhotoPickerView();
    });
}

void FeedBackViewController::reStartAlbumPhotoPickerView()
{
    NavigationController *navigation = navigationController();
    if (!navigation) {
        qCWarning(lcFeedback) << "no navigation stack to push the album picker onto";
        return;
    }
    // Created once and reused on later taps; if it has been destroyed the QPointer is null and
    // another is fetched.
    if (!m_albumPhotoPicker)
        m_albumPhotoPicker = MVAlbumPickerController::keptPicker(this);
    // Set on every push: each slot takes one picture.
    m_albumPhotoPicker->setMaximumNumberOfPhotosToBeSelected(1);
    QPointer<FeedBackViewController> guard(this);
    m_albumPhotoPicker->handleAlbumPickingMediaResultFinishBlock(
        [guard](const QList<PhotoAsset> &assets) {
            if (!guard)
                return;
            guard->dealWithAlbumSelectAssets(assets);
            // The slot is filled at once, the pop back to the form is put off by 0.3 through
            // dispatchAfter, and the guard is checked again because the form may go in between.
            dispatchAfter(0.3, guard.data(), [guard] {
                if (guard)
                    guard->selectAlbumPickerDone();
            });
        },
        [guard](const std::optional<PhotoLibraryError> &) {
            // A failure or cancel changes no slot; it only returns to the form.
            if (guard)
                guard->selectAlbumPickerDone();
        });
    navigation->pushViewController(m_albumPhotoPicker, true);
}

void FeedBackViewController::dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets)
{
    const QImage picture = MVAlbumPickerController::lastUprightImage(assets);
    // A null picture leaves the slot as it was; m_touchID still names the slot tapped before the
    // picker opened.
    if (!picture.isNull())
        setSlotImage(slotIndex(m_touchID), picture);
}

void FeedBackViewController::selectAlbumPickerDone()
{
    NavigationController *navigation = navigationController();
    // Pops everything above the form, the picker and whatever it pushed; when the form is already
    // on top nothing happens.
    if (navigation && navigation->topViewController() != this)
        navigation->popToViewController(this, true);
}

void FeedBackViewController::showPreview(int index)
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *preview = new ImagePreviewViewController(QPixmap::fromImage(m_images.at(index)));
    preview->setHidesBottomBarWhenPushed(true);
    QPointer<FeedBackViewController> guard(this);
    // The delete clears the slot by the index captured now, not by m_touchID, which a later tap
    // could change.
    preview->handleAUsuaBlock([guard, index] {
        if (guard)
            guard->setSlotImage(index, QImage());
    });
    navigation->pushViewController(preview, true);
}

void FeedBackViewController::uploadQuetions()
{
    // One feedback at a time: a second tap while the first is on its way, or while a lost answer
    // is being settled, sends nothing.
    if (m_feedbackWrite.isHeld())
        return;
    // Shown before the length check, so the refusal path has to dismiss it before its alert.
    StatusOverlay::show();
    const QString content = m_quetionsView->text();
    if (writtenLength(content) < kMinimumLength) {
        StatusOverlay::dismiss();
        QPointer<FormTextView> text(m_quetionsView);
        // The alert holds the keyboard while it shows; closing it hands it back to the text.
        AlertView::showAlert(QString(), kTooShort, QStringLiteral("确定"), {}, [text](int) {
            if (text)
                text->becomeFirstResponder();
        });
        return;
    }
    // A refused text returns above, before anything is signed or sent and before the write guard
    // is used.
    OperatorCenter *center = OperatorCenter::shareInstance();
    QVariantMap parameters{
        {QStringLiteral("content"), content},
        {QStringLiteral("phone_id"), center->udid()},
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("platform"), QStringLiteral("ios")},
    };
    // Signs the map as it stands here, with only the four text fields in it.
    md5(parameters);
    // The pictures travel outside the signature.
    for (int i = 0; i < kSlotCount; ++i) {
        if (!m_images.at(i).isNull())
            parameters.insert(QStringLiteral("pic%1").arg(i + 1), center->image2String(m_images.at(i), false));
    }
    // Bound to the member state: a forced logout happens even when the member has left the form.
    postPathForMember(
        this, m_feedbackWrite, QStringLiteral("/user/user_feedback"), parameters,
        [](FeedBackViewController *screen, const ServiceEnvelope &reply) {
            // Only an exact success closes the form; the screen pointer is null once the form is
            // gone, yet the success message still shows.
            if (reply.isSuccess(ServiceEnvelope::Match::Exact)) {
                StatusOverlay::dismissWithSuccess(QStringLiteral("问题已提交！"), 1.2);
                if (screen)
                    screen->leave();
                return;
            }
            // A reply that forces a logout is handled there entirely, with no error shown here.
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcFeedback).noquote() << "the feedback was refused:" << reply.code();
            // A refusal is no success: it shows as an error, and the form stays for another try. A reply
            // that says nothing reads as a request that failed.
            StatusOverlay::dismissWithError(reply.hasMessage() ? reply.message() : kFeedbackFailed, 1.2);
        },
        [](FeedBackViewController *, const ServiceError &error) {
            // A transport failure is logged in full, while the member sees only the fixed network
            // text.
            qCWarning(lcFeedback).noquote() << "user_feedback:" << error.toString();
            StatusOverlay::dismissWithError(kFeedbackFailed, 1.0);
        });
}

void FeedBackViewController::leave()
{
    // Reached only after a success, while the success message is on the status overlay.
    leaveKeepingOverlay(this);
}
