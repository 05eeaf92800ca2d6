#pragma once

#include "foundation/screenkit/customviewcontroller.h"

#include "foundation/screenkit/imageview.h"

#include <QPointer>

class ActivityIndicatorView;

// The start screen: the launch image for 2.0 s, then the stored-credential login or the login
// form.
//
// Object names for tests: "splashADView", "progress".
class TWKStartViewContoller final : public CustomViewController
{
    Q_OBJECT

public:
    explicit TWKStartViewContoller(QWidget *parent = nullptr);

    // The launch image's name for a screen size in points and the screen's pixels per point: a
    // screen of one pixel per point gets the image drawn for it, which decodes before the first
    // frame in a quarter of the time and memory of the phone's.
    static QString launchImageName(const QSize &screenSize, qreal devicePixelRatio);
    // The seconds the launch image shows before the login starts.
    static constexpr double SplashSeconds = 2.0;

    void viewDidLoad() override;
    void showSplashADView();
    void autoLoginHTTPServer();
    void showLoginViewImmeditaly();
    void removeSplashADImageView();
    void saveLoginInfo();

    ImageView *splashADView() const { return m_splashADView.data(); }

private:
    void loginSucceeded(const QString &userId, const QString &account);

    QPointer<ImageView> m_splashADView;
    QPointer<ActivityIndicatorView> m_progress;
};
