#pragma once

// The phone's status bar. A desktop window has none: this layer keeps what the application asked
// (hidden or shown, the style) so that screens can ask it back, and records each change
// (PlatformRecorder, layer "StatusBar"). Main thread only.
class StatusBar final
{
public:
    enum class Style { Default, LightContent };
    enum class Animation { None, Fade, Slide };

    static StatusBar &shared();

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden, Animation animation = Animation::None);
    Style style() const { return m_style; }
    void setStyle(Style style, bool animated = false);

private:
    StatusBar() = default;

    bool m_hidden = false;
    Style m_style = Style::Default;
};
