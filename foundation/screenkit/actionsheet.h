#pragma once

#include "foundation/screenkit/modaloverlay.h"

// The action sheet: a list of choices rising from the bottom of the window, with an optional
// title above them and the cancel button apart below. Indexes: the destructive button first (0),
// then the others in order, the cancel button last. Texts are shown as plain text.
//
// Object names for tests: "actionSheet", "actionSheetTitle", buttons as in ModalOverlay.
class ActionSheet final : public ModalOverlay
{
    Q_OBJECT

public:
    ActionSheet(const QString &title, const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                const QStringList &otherButtonTitles = {});

    static ActionSheet *showSheet(const QString &title, const QString &cancelButtonTitle,
                                  const QString &destructiveButtonTitle, const QStringList &otherButtonTitles = {},
                                  Completion completion = {});

    QString title() const { return m_title; }
    int cancelButtonIndex() const { return m_hasCancel ? numberOfButtons() - 1 : -1; }
    int destructiveButtonIndex() const { return m_hasDestructive ? 0 : -1; }

protected:
    void layoutPanel(const QSize &windowSize) override;
    int escapeIndex() const override { return cancelButtonIndex(); }

private:
    QString m_title;
    bool m_hasCancel = false;
    bool m_hasDestructive = false;
    bool m_laidOut = false;
};
