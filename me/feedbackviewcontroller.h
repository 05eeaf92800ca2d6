#pragma once

#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "platform/photolibrary.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class FormTextView;
class QLabel;
class QVNavigationBar;
class RZImageView;
class ServiceEnvelope;
class StateButton;
struct ServiceError;

// The feedback form: a text of 5 to 150 units and up to three screenshots, sent to the service;
// a success closes the form. A slot's tap opens the album picker (after the photo access check)
// or, once it holds a picture, the preview whose delete empties it. Editing ends on a touch
// outside the text (a desktop has no keyboard to put a "完成" bar on).
//
// Object names for tests: "quetionsView", "placeHolder", "RZImg1" to "RZImg3", "upload_Btn".
class FeedBackViewController final : public CustomViewController
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaximumLength = 150;
    static constexpr qsizetype kMinimumLength = 5;
    // The slots' tags, in order.
    static constexpr qint64 kFirstSlotTag = 10086;

    explicit FeedBackViewController(QWidget *parent = nullptr);
    ~FeedBackViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    FormTextView *quetionsView() const { return m_quetionsView; }
    QLabel *placeHolder() const { return m_placeHolder; }
    RZImageView *slot(int index) const { return m_slots.value(index); }
    StateButton *uploadButton() const { return m_upload_Btn; }
    // The picture of slot 0, 1 or 2; null while the slot is empty.
    QImage slotImage(int index) const { return m_images.value(index); }
    qint64 touchID() const { return m_touchID; }
    MVAlbumPickerController *albumPhotoPicker() const { return m_albumPhotoPicker.data(); }
    // True from a sent feedback until its reply has been handled.
    bool isSending() const { return m_feedbackWrite.isRunning(); }

    // The text view's change: the hint shows only while the text is empty, and a longer text is
    // cut to the maximum.
    void textViewDidChange();
    // A slot's tap, with its info dictionary.
    void imageBeTouched(const QVariantMap &info);
    // The picker's outcome for the slot tapped last.
    void dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets);
    void uploadQuetions();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void initializedNavigationBar();
    void creatSubviews();
    int slotIndex(qint64 tag) const;
    void setSlotImage(int index, const QImage &image);
    void reStartAlbumPhotoPickerView();
    void selectAlbumPickerDone();
    void showPreview(int index);
    void leave();

    QVNavigationBar *m_navigationBar = nullptr;
    FormTextView *m_quetionsView = nullptr;
    QLabel *m_placeHolder = nullptr;
    QList<RZImageView *> m_slots;
    QList<QImage> m_images{QImage(), QImage(), QImage()};
    qint64 m_touchID = 0;
    QPointer<MVAlbumPickerController> m_albumPhotoPicker;
    StateButton *m_upload_Btn = nullptr;
    WriteGuard m_feedbackWrite{QStringLiteral("/user/user_feedback")};
};
