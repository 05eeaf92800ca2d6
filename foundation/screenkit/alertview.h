#pragma once

#include "foundation/screenkit/modaloverlay.h"

class QLabel;

// The alert: a centred panel with an optional title, an optional message and its buttons. The
// cancel button, when given, has index 0 and the others follow in order. Two buttons sit side
// by side, any other number one under the other. Texts are shown as plain text.
//
// Object names for tests: "alertView", "alertTitle", "alertMessage", buttons as in ModalOverlay.
class AlertView final : public ModalOverlay
{
    Q_OBJECT

public:
    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
              const QStringList &otherButtonTitles = {});

    // Queues an alert and returns it (it deletes itself when closed).
    static AlertView *showAlert(const QString &title, const QString &message,
                                const QString &cancelButtonTitle = QStringLiteral("确定"),
                                const QStringList &otherButtonTitles = {}, Completion completion = {});

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // 0 when there is a cancel button, else -1.
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }

    static constexpr int kPanelWidth = 270;

protected:
    void layoutPanel(const QSize &windowSize) override;
    int escapeIndex() const override { return cancelButtonIndex(); }

private:
    QString m_title;
    QString m_message;
    bool m_hasCancel = false;
    QWidget *m_panel = nullptr;
};
