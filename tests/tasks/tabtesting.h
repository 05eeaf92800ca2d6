#pragma once

#include "support/servicetesting.h"

#include <QJsonObject>
#include <QMap>
#include <QPoint>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace tabtest {

// The text a label shows, markup rendered, as a user reads it.
QString shownText(const QLabel *label);

// A real click at the widget's point (its centre by default), the mouse down and up on it.
void click(QWidget *widget, QPoint point = QPoint(-1, -1));

// Checks a signed page address: the base, exactly the expected parameters, and a sign_pwd that
// an independent MD5 over them and the signature key gives.
void expectSignedAddress(const QString &address, const QString &base, const QMap<QString, QString> &parameters);

// Counts the posts of one notification name; a handler registered after the screen's runs
// after it, so a count that has moved means the screen has seen the post.
class NotificationCounter
{
public:
    explicit NotificationCounter(const QString &name);
    ~NotificationCounter();
    int count() const { return m_count; }
    // Waits until the count is past before.
    bool waitPast(int before, int timeoutMs = 15000) const;

private:
    QString m_name;
    int m_count = 0;
    std::unique_ptr<QObject> m_owner;
};

} // namespace tabtest
