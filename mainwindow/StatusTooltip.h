#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Writes the tip of the component under the mouse into the editor's status bar instead of
// showing floating tooltip windows. It is never shown itself: its visible flag only says
// whether a tip is written.
class myTooltip : public juce::Component,
                  public juce::Timer
{
public:
    // What a tick looks at: the clock, the mouse and the window in front. The editor uses the
    // desktop's; tests drive the timing rules with their own.
    struct Environment
    {
        virtual ~Environment() = default;
        virtual juce::uint32 now() = 0;
        virtual bool mouseCanHover() = 0;
        virtual juce::Component* componentUnderMouse() = 0;
        virtual juce::Point<float> mouseScreenPosition() = 0;
        virtual bool anyMouseButtonDown() = 0;
        virtual bool anotherProcessWindowInFront() = 0;
    };

    static std::unique_ptr<Environment> makeDesktopEnvironment();

    explicit myTooltip (juce::TextEditor* statusBar,
                        std::unique_ptr<Environment> environment = makeDesktopEnvironment());
    ~myTooltip() override;

    void timerCallback() override;

    // Writes a text into the status bar; other panels use it for their own readouts.
    void displayTip (const juce::String& tip);
    void hideTip();
    juce::String getTipFor (juce::Component* component);

    void paint (juce::Graphics&) override {}

    static constexpr int tickMilliseconds = 123;

    juce::TextEditor* statusBar;
    juce::Point<float> lastMousePos;
    juce::Component* lastComponentUnderMouse = nullptr;
    juce::String tipShowing;
    juce::String lastTipUnderMouse;
    int millisecondsBeforeTipAppears = 1;
    juce::uint32 lastCompChangeTime = 0;
    juce::uint32 lastHideTime = 0;
    bool reentrant = false;

private:
    std::unique_ptr<Environment> environment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myTooltip)
};
