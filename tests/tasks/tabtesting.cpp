/*
 * Helpers for screen tests: reading a label as shown, clicking with real mouse events, checking a
 * signed address against an MD5 computed outside the code under test, and counting notification
 * posts. NotificationCounter observes under an owner object it holds for its lifetime, unregisters
 * that owner in its destructor, and waitPast spins the event loop until the count moves.
 */
#include "tabtesting.h"

#include "platform/config.h"
#include "platform/notificationcenter.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace tabtest {

QString shownText(const QLabel *label)
{
    if (!label)
        return QStringLiteral("<no label>");
    // Plain-text labels are read as is; any other format goes through QTextDocument, so markup and
    // entities read as rendered.
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

void click(QWidget *widget, QPoint point)
{
    ASSERT_TRUE(widget);
    // The default (-1, -1) stands for the widget's centre.
    if (point == QPoint(-1, -1))
        point = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

void expectSignedAddress(const QString &address, const QString &base, const QMap<QString, QString> &parameters)
{
    const QUrl url(address);
    EXPECT_EQ(url.adjusted(QUrl::RemoveQuery).toString(), base) << address.toStdString();
    const QUrlQuery query(url);
    QMap<QString, QString> sent;
    QString signature;
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("sign_pwd"))
            signature = item.second;
        else
            sent.insert(item.first, item.second);
    }
    EXPECT_EQ(sent, parameters) << address.toStdString();
    // Pairs are joined in QMap's sorted key order with no separator, then "key=" and the sign key:
    // a=1 and b=2 give "a=1b=2key=" followed by the key.
    QByteArray digest;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        digest += it.key().toUtf8() + '=' + it.value().toUtf8();
    EXPECT_EQ(signature, externalMd5(digest + "key=" + Config::instance().signKey().toUtf8())) << address.toStdString();
}

NotificationCounter::NotificationCounter(const QString &name) : m_name(name), m_owner(std::make_unique<QObject>())
{
    NotificationCenter::defaultCenter().addObserver(m_owner.get(), name, [this](const Notification &) { ++m_count; });
}

NotificationCounter::~NotificationCounter()
{
    NotificationCenter::defaultCenter().removeObserver(m_owner.get());
}

bool NotificationCounter::waitPast(int before, int timeoutMs) const
{
    return waitUntil([&] { return m_count > before; }, timeoutMs);
}

} // namespace tabtest
