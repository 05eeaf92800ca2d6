/*
 * Lays out one withdrawal record as a fixed page: a white header with the title and order number,
 * then a white block of three steps beside a progress image. viewDidLoad draws everything once
 * from the model given to setExchangeModel, so the model must be set before the view loads. The
 * texts, colours and image name come from ExchangeTexts, and the label widths come from measuring
 * text through the shared OperatorCenter.
 */
#include "earnings/recorddetailviewcontroller.h"

#include "earnings/exchangetexts.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/service/replyvalues.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"

#include <QLabel>
#include <QtMath>

namespace {

// The shared instance, dereferenced; this file uses it only to measure text.
OperatorCenter &detailOperator()
{
    return *OperatorCenter::shareInstance();
}

} // namespace

RecordDetailViewController::RecordDetailViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("recordDetail"));
}

RecordDetailViewController::~RecordDetailViewController() = default;

void RecordDetailViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("提现详情"));
    const exChangeModel &record = m_exchangeModel;
    const int width = mainScreenBounds().width();
    OperatorCenter &center = detailOperator();

    auto *header = new QWidget(this);
    header->setGeometry(0, 69, width, 70);
    fillBackground(header, Qt::white);
    const QString title = ExchangeTexts::detailTitle(record);
    addPlainLabel(header, QRect(10, 10, qCeil(center.textWidthForHeight(20, 15, title)), 20), title,
                  systemFontOfSize(15), Qt::black, QStringLiteral("detailTitle"));
    // A missing order number leaves nothing after the colon.
    const QString order = QStringLiteral("提现单号:%1").arg(record.ordersn.value_or(QString()));
    addPlainLabel(header, QRect(10, 40, qCeil(center.textWidthForHeight(20, 13, order)) + 5, 20), order,
                  systemFontOfSize(13), Palette::SecondaryText, QStringLiteral("ordersn"));
    header->show();

    auto *steps = new QWidget(this);
    steps->setGeometry(0, 140, width, 240);
    fillBackground(steps, Qt::white);
    auto *progress = new QLabel(steps);
    progress->setObjectName(QStringLiteral("progressImage"));
    progress->setGeometry(10, 10, 20, 180);
    progress->setScaledContents(true);
    progress->setPixmap(bundleImage(ExchangeTexts::progressImageName(record)));
    // The image name is also kept as a property, so it can be read back from the label without the
    // pixmap.
    progress->setProperty("imageName", ExchangeTexts::progressImageName(record));

    // The record's state as a number. The review step is highlighted from 1 up, and the end step
    // only at 3; the application step always is.
    const int state = replyInt(record.state.value_or(QString()));
    bool warning = false;
    // outcomeText sets warning, which later turns only the end step's detail to the warning
    // colour.
    const QString outcome = ExchangeTexts::outcomeText(record, &warning);
    struct Step
    {
        QString title;
        bool highlighted;
        QString detail;
        QString time;
    };
    const Step list[] = {
        {ExchangeTexts::applicationStepTitle(record), true, ExchangeTexts::applicationStepDetail(record),
         record.commit_time.value_or(QString())},
        {QStringLiteral("平台审核"), state >= 1, QStringLiteral("平台会在提交申请后48小时内审核完成"),
         record.check_time.value_or(QString())},
        {ExchangeTexts::endStepTitle(record), state == 3, outcome, record.finsh_time.value_or(QString())},
    };
    // Every time is as wide as the application's time, as the page always measured it.
    const int timeWidth = qCeil(center.textWidthForHeight(20, 13, record.commit_time.value_or(QString()))) + 5;
    for (int k = 0; k < 3; ++k) {
        const Step &step = list[k];
        // Steps sit 80 points apart, so their titles are at y 10, 90 and 170.
        const int y = 10 + 80 * k;
        addPlainLabel(steps, QRect(35, y, width, 20), step.title, systemFontOfSize(15),
                      step.highlighted ? Palette::Accent : QColor(Qt::black), QStringLiteral("stepTitle%1").arg(k));
        const bool red = k == 2 && warning;
        QLabel *detail =
            addPlainLabel(steps, QRect(), step.detail, systemFontOfSize(13),
                          red ? Palette::Warning : Palette::SecondaryText, QStringLiteral("stepDetail%1").arg(k));
        detail->setWordWrap(true);
        detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Only the end step's detail may wrap over several lines, so only it is measured, at the
        // label's width. It is never shorter than 20, so an empty reason still gets 20.
        const int detailHeight = k == 2 ? qMax(20, qCeil(center.textHeightForWidth(width - 45, 13, step.detail))) : 20;
        detail->setGeometry(35, y + 20, width - 45, detailHeight);
        QLabel *time = addPlainLabel(steps, QRect(), step.time, systemFontOfSize(13), Palette::SecondaryText,
                                     QStringLiteral("stepTime%1").arg(k));
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Right-aligned 10 points from the edge: on a 375-wide screen with timeWidth 120, each
        // time spans x 245 to 365.
        time->setGeometry(width - 10 - timeWidth, y, timeWidth, 20);
    }
    steps->show();
}
