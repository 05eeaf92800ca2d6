/*
 * Runs the settings screen: a two-section table (change password; cache, about, feedback) with a
 * logout button in its footer. The cache row shows a size in MiB measured when the view loads;
 * clearing empties the image loader's and the web view's caches on the main thread, then the cache
 * folder on a background thread, and resets the row when that reports back. Row taps push screens
 * through pushScreen, and logout, after a confirming sheet, clears the login record, stops the
 * member's engines and returns to the login form.
 */
#include "me/option_store.h"

#include "account/accountshell.h"
#include "account/loginrecord.h"
#include "account/twkresetpasswordviewcontroller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/actionsheet.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/remoteimageloader.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/screenkit/web/webview.h"
#include "foundation/util/fonts.h"
#include "me/cachefolder.h"
#include "me/feedbackviewcontroller.h"
#include "me/logging.h"
#include "platform/dispatch.h"
#include "platform/serviceaddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

// Sizes show in MiB: 5,242,880 bytes read as 5.0M.
constexpr double kBytesPerMiB = 1024.0 * 1024.0;

// The image loader's disk cache, when it lies inside the caches folder (it does but in tests).
bool imageCacheInside(const QString &cacheFolder)
{
    // The trailing slash keeps a sibling such as "cache2" from matching a folder "cache", and an
    // image cache that is the caches folder itself does not count as inside.
    const QString folder = QDir::cleanPath(QFileInfo(cacheFolder).absoluteFilePath()) + QLatin1Char('/');
    const QString images = QDir::cleanPath(QFileInfo(RemoteImageLoader::shared().diskCacheFolder()).absoluteFilePath());
    return images.startsWith(folder);
}

} // namespace

Option_store::Option_store(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("optionStore"));
    setTitle(QStringLiteral("设置"));
}

Option_store::~Option_store() = default;

void Option_store::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("设置"));

    const QRect screen = mainScreenBounds();
    m_tableview = new TableView(TableViewStyle::Plain, this);
    m_tableview->setObjectName(QStringLiteral("tableview"));
    // The table starts under the 64-point bar and fills the rest of the screen.
    m_tableview->setGeometry(0, 64, screen.width(), screen.height() - 64);
    m_tableview->setRowHeight(44);
    m_tableview->setSectionHeaderHeight(10);
    m_tableview->setSectionFooterHeight(0);
    fillBackground(m_tableview->viewport(), Palette::PageBackground);

    auto *footer = new QWidget;
    footer->resize(screen.width(), 64);
    m_logOutBtn = addAccentButton(QStringLiteral("退出登录"), footer, QRect(10, 20, screen.width() - 20, 44));
    m_logOutBtn->setObjectName(QStringLiteral("logOutBtn"));
    m_logOutBtn->setBorder(1, Palette::Hairline);
    connect(m_logOutBtn, &StateButton::clicked, this, &Option_store::outAction);
    m_tableview->setTableFooterView(footer);

    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);
    m_tableview->show();
    // Called once the table exists, so its reload shows the measured size at once.
    getMemoryNum();
}

void Option_store::getMemoryNum()
{
    const QString folder = CacheFolder::location();
    qint64 bytes = CacheFolder::measure(folder);
    if (!imageCacheInside(folder))
        bytes += RemoteImageLoader::shared().diskCacheSize();
    m_realSize = double(bytes) / kBytesPerMiB;
    if (m_tableview)
        m_tableview->reloadData();
}

void Option_store::cleanMemory()
{
    // A second confirm while a clear runs does nothing; the flag drops only when the background
    // work reports back.
    if (m_cleaning)
        return;
    m_cleaning = true;
    StatusOverlay::show();
    // The two caches with owners of their own are emptied by those owners, on this thread.
    RemoteImageLoader::shared().clearMemory();
    RemoteImageLoader::shared().clearDisk();
    WebView::clearHttpCache();

    // The amount announced is the size measured before clearing, captured now; nothing is measured
    // after the clear.
    const double cleared = m_realSize;
    const QString folder = CacheFolder::location();
    // The image loader emptied its own disk folder above, so the folder-wide clear leaves it
    // alone.
    const QStringList leftAlone{RemoteImageLoader::shared().diskCacheFolder()};
    QPointer<Option_store> guard(this);
    // The file removal runs off the main thread with everything captured by value, and its end
    // comes back through dispatchMain.
    dispatchGlobal([guard, cleared, folder, leftAlone] {
        const CacheFolder::ClearResult result = CacheFolder::clear(folder, leftAlone);
        qCInfo(lcSettings) << "cache entries removed:" << result.removed << "not removed:" << result.failed;
        dispatchMain([guard, cleared] {
            // Shown even if the screen closed meanwhile; only the screen's own state needs the
            // guard. One decimal: 12.36 MiB reads as 12.4M.
            StatusOverlay::dismissWithSuccess(QStringLiteral("成功清理%1M缓存").arg(cleared, 0, 'f', 1));
            if (!guard)
                return;
            guard->m_cleaning = false;
            // What stays (the kept database and templates) is not the member's to clear: the row
            // shows the cache as cleared, and the next visit measures it again.
            guard->m_realSize = 0;
            if (guard->m_tableview)
                guard->m_tableview->reloadData();
        });
    });
}

void Option_store::exitApplication()
{
    // A failed write is only logged; the logout still goes on.
    if (!LoginRecord::clearForLogout())
        qCWarning(lcSettings) << "the settings file could not be written while logging out";
}

void Option_store::outAction()
{
    QPointer<Option_store> guard(this);
    ActionSheet::showSheet(QStringLiteral("确定要退出吗？"), QStringLiteral("取消"), QStringLiteral("确定"), {},
                           [guard](int index) {
                               // Only index 0 logs out; any other index leaves the member signed
                               // in.
                               if (index == 0 && guard)
                                   guard->logOut();
                           });
}

void Option_store::logOut()
{
    exitApplication();
    StatusOverlay::show();
    // Shown and dismissed at once, so the overlay appears only as the timed success message.
    StatusOverlay::dismissWithSuccess(QStringLiteral("已退出登录"), 1.0);
    // As the forced logout does: nothing of this member is fetched once the login form shows.
    UserInfo::shareInstance()->stopEngines();
    if (AccountShell *shell = AccountShell::current())
        shell->backToLoginView();
    else
        qCWarning(lcSettings) << "no application shell to show the login form";
}

QString Option_store::rowText(const IndexPath &indexPath) const
{
    // Section 0 has a single row; in section 1 every row past 1 is the feedback row, matching
    // numberOfRowsInSection.
    if (indexPath.section == 0)
        return QStringLiteral("修改密码");
    switch (indexPath.row) {
    case 0:
        return QStringLiteral("清除缓存（%1M）").arg(m_realSize, 0, 'f', 1);
    case 1:
        return QStringLiteral("关于");
    default:
        return QStringLiteral("问题反馈");
    }
}

int Option_store::numberOfSectionsInTableView(TableView *)
{
    return 2;
}

int Option_store::numberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? 1 : 3;
}

TableViewCell *Option_store::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // A fresh cell is built on every call; nothing is reused.
    auto *cell = new TableViewCell(TableViewCellStyle::Subtitle);
    cell->textLabel()->setFont(systemFontOfSize(15));
    cell->textLabel()->setText(rowText(indexPath));
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

std::optional<qreal> Option_store::heightForHeaderInSection(TableView *, int)
{
    return 10;
}

QWidget *Option_store::viewForHeaderInSection(TableView *, int)
{
    auto *header = new QWidget;
    fillBackground(header, Palette::PageBackground);
    return header;
}

void Option_store::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        pushScreen(new TWKResetPassWordViewController);
        return;
    }
    // The row indices must stay in step with rowText, which gives each of these rows its text.
    switch (indexPath.row) {
    case 0: {
        QPointer<Option_store> guard(this);
        ActionSheet::showSheet(QStringLiteral("清除缓存"), QStringLiteral("取消"), QStringLiteral("确定"), {},
                               [guard](int index) {
                                   if (index == 0 && guard)
                                       guard->cleanMemory();
                               });
        break;
    }
    case 1: {
        // The app version is percent-encoded before it is appended after "version=".
        const QString address = apiAddress(QStringLiteral("web/load_about?version="))
                                + QString::fromLatin1(QUrl::toPercentEncoding(QCoreApplication::applicationVersion()));
        pushScreen(new TWKCustemWebViewController(QStringLiteral("关于我们"), 1, address, true, false));
        break;
    }
    default:
        pushScreen(new FeedBackViewController);
        break;
    }
}

void Option_store::pushScreen(CustomViewController *screen)
{
    NavigationController *navigation = navigationController();
    if (!navigation) {
        qCWarning(lcSettings) << "no navigation stack to push onto";
        // Nothing else holds the new screen, so it is deleted rather than left behind.
        screen->deleteLater();
        return;
    }
    // Every screen pushed from settings hides the bottom bar.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}
