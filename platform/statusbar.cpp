/*
 * Keeps the status bar's requested visibility and style for screens to read back. Each change is
 * recorded under the "StatusBar" layer, with enum values spelled as lowercase names.
 */
#include "platform/statusbar.h"

#include "platform/platformrecorder.h"

namespace {

const QString kStatusBarLayer = QStringLiteral("StatusBar");

QString animationName(StatusBar::Animation animation)
{
    switch (animation) {
    case StatusBar::Animation::None:
        return QStringLiteral("none");
    case StatusBar::Animation::Fade:
        return QStringLiteral("fade");
    case StatusBar::Animation::Slide:
        return QStringLiteral("slide");
    }
    return {};
}

} // namespace

StatusBar &StatusBar::shared()
{
    static StatusBar bar;
    return bar;
}

void StatusBar::setHidden(bool hidden, Animation animation)
{
    // The animation only goes into the record; the stored state is just the flag.
    m_hidden = hidden;
    PlatformRecorder::shared().record(
        kStatusBarLayer, QStringLiteral("setHidden"),
        {{QStringLiteral("hidden"), hidden}, {QStringLiteral("animation"), animationName(animation)}});
}

void StatusBar::setStyle(Style style, bool animated)
{
    m_style = style;
    // The style is recorded as "default" or "lightContent", and the animated flag as given.
    PlatformRecorder::shared().record(
        kStatusBarLayer, QStringLiteral("setStyle"),
        {{QStringLiteral("style"),
          style == Style::Default ? QStringLiteral("default") : QStringLiteral("lightContent")},
         {QStringLiteral("animated"), animated}});
}
