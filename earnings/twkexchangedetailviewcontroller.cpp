/*
 * Builds the page shown once a withdrawal has been accepted: a white rich-text panel with the
 * first line in the warning colour and the amount and today's date in dark text, above a "返回首页"
 * button. The wording comes from two helpers shared with resultText, so the plain text and the
 * label say the same thing. The bar's back button is redirected to pop to the withdrawal centre in
 * the stack, and the home button pops to the root and then selects tab 0. The amount must be set
 * before viewDidLoad, because the label text is built only there.
 */
#include "earnings/twkexchangedetailviewcontroller.h"

#include "account/accountshell.h"
#include "earnings/logging.h"
#include "earnings/twkexchangecentreviewcontroller.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"
#include "platform/clock.h"

#include <QLabel>

namespace {

// Ends in a newline so that resultText puts the rest on its own line.
QString resultFirstLine()
{
    return QStringLiteral("您的提现已经成功提交!\n");
}

// For an amount of 50 this gives three lines, the second "提现金额 : 50元" and the third today's date.
QString resultRest(int exchangeMoney)
{
    // The calendar year: "YYYY" would give the week's year around New Year.
    const QString date = Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("平台预计在2个工作日内完成审核并转账\n")
           + QStringLiteral("提现金额 : %1元\n").arg(exchangeMoney) + QStringLiteral("申请时间 : %1").arg(date);
}

// 1.3 times the 15-point line, as a fixed height: Qt's proportional line height multiplies the
// CJK face's tall natural line and the four lines would not fit the panel.
QString paragraphsHtml(const QString &text, const QString &color)
{
    QString html;
    // SkipEmptyParts drops the empty piece after a trailing newline, so resultFirstLine makes one
    // paragraph and not two.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        html += QStringLiteral("<p style=\"margin:0 10px; line-height:20px; color:%1\">%2</p>")
                    .arg(color, line.toHtmlEscaped());
    return html;
}

} // namespace

TWKExchangeDetailViewController::TWKExchangeDetailViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("exchangeResult"));
}

TWKExchangeDetailViewController::~TWKExchangeDetailViewController() = default;

QString TWKExchangeDetailViewController::resultText() const
{
    return resultFirstLine() + resultRest(m_exchangeMoney);
}

void TWKExchangeDetailViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("兑换记录"));
    // Back goes to the centre, past the form.
    QPointer<TWKExchangeDetailViewController> guard(this);
    // Only index 0, the back button, is handled. The guard lets a late tap do nothing once the
    // page is gone, and dispatchMain runs the pop later, outside the bar's own callback.
    m_navigationBar->handleOperationBlock([guard](QVNavigationBar *, unsigned index) {
        if (index != 0)
            return;
        dispatchMain([guard] {
            if (guard)
                guard->backToPreViewToExchangeCentre();
        });
    });

    const QRect screen = mainScreenBounds();
    auto *scroll = new QVTouchScrollview(this);
    // Starts 64 down and is 64 shorter, so it fills the screen below that band.
    scroll->setGeometry(0, 64, screen.width(), screen.height() - 64);
    scroll->setBackgroundColor(Palette::PageBackground);
    QWidget *content = scroll->contentView();

    m_resultLabel = new Label(content);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    // The panel is 100 high at y 10, and the button sits at y 120, 10 below it.
    m_resultLabel->setGeometry(0, 10, screen.width(), 100);
    m_resultLabel->setAutoFillBackground(true);
    fillBackground(m_resultLabel, Qt::white);
    m_resultLabel->setWordWrap(true);
    m_resultLabel->setFont(systemFontOfSize(15));
    m_resultLabel->setTextFormat(Qt::RichText);
    m_resultLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The amount is read here once; setting it after the view has loaded does not change the
    // label.
    m_resultLabel->setText(paragraphsHtml(resultFirstLine(), Palette::Warning.name())
                           + paragraphsHtml(resultRest(m_exchangeMoney), Palette::DarkText.name()));

    StateButton *button = addAccentButton(QStringLiteral("返回首页"), content, QRect(10, 120, screen.width() - 20, 44));
    button->setObjectName(QStringLiteral("backToMainButton"));
    button->setBorder(1, Qt::white);
    connect(button, &StateButton::clicked, this, &TWKExchangeDetailViewController::backToMainView);
    scroll->show();
}

void TWKExchangeDetailViewController::backToMainView()
{
    // Without a navigation controller nothing is popped, but the home tab is still selected.
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
    // The shell owns the tab bar; selectTab, not the tab bar's selectIndex (which does nothing).
    dispatchAfter(0.3, [] {
        if (AccountShell *shell = AccountShell::current())
            shell->selectTab(0);
    });
}

void TWKExchangeDetailViewController::backToPreViewToExchangeCentre()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // The first centre in the stack's order is the one popped to.
    const QList<ViewController *> stack = navigation->viewControllers();
    for (ViewController *screen : stack) {
        if (qobject_cast<TWKExchangeCentreViewController *>(screen)) {
            navigation->popToViewController(screen, true);
            return;
        }
    }
    // With no centre in the stack, the back press only logs.
    qCInfo(lcExchange) << "no withdrawal centre to go back to";
}
