#pragma once

#include "support/appshellfixture.h"
#include "support/photofixture.h"

#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QLabel;
class QWidget;
class TableViewCell;
class UserInfoViewController;

// The launched application with the demo member's main interface showing the "我" tab, the
// unread count as the stub answered it, the stored login of a form login, and a caches folder
// of the test's own (the image loader's disk cache inside it).
class MeScreenTest : public AppShellTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void openUserPage();
    NavigationController *meNavigation() const;
    ViewController *meTop() const;
    template<class T>
    T *waitForTop(int timeoutMs = 15000)
    {
        waitUntil([&] { return meNavigation() && !meNavigation()->isTransitioning() && qobject_cast<T *>(meTop()); },
                  timeoutMs);
        return qobject_cast<T *>(meTop());
    }
    // Waits until the stack has come back to the user page.
    bool backOnUserPage(int timeoutMs = 5000);

    // The row of the user page with that title, scrolled into view.
    TableViewCell *cellTitled(const QString &title) const;
    QLabel *infoOf(const QString &title) const;
    void tapRowTitled(const QString &title);

    static void tap(QWidget *widget);
    // In the album picker on top (once it is there): the saved photos' picture of that file name,
    // ticked and finished.
    void pickInPicker(const QString &photo);
    // Taps the way to the album picker once in each photo access state (set through photos):
    // the picker opens where access is or becomes given, the settings hint shows where it was
    // denied, nothing happens otherwise. The stack goes back to screen after each.
    void checkPhotoAccessStates(const PhotoFixture &photos, ViewController *screen,
                                const std::function<void()> &tapToPick);

    QString cacheFolder() const { return m_caches.path(); }

    QPointer<UserInfoViewController> page;

private:
    QTemporaryDir m_caches;
};

// The same, with the fixture photos as the photo library, access given.
class MePhotoScreenTest : public MeScreenTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    PhotoFixture photos;
};
