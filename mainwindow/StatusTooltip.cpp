/*
 * The desktop's side of the tooltip's environment, and the tick that decides what the status bar
 * shows. Every tick asks the environment for the component under the mouse and its tip. It notes
 * whether the tip, the component or the mouse position changed, and then writes or clears the
 * status bar through displayTip and hideTip. While a tip is written, or within 500 ms of one being
 * hidden, a new tip replaces it on its first tick. Otherwise a tip waits until the mouse has
 * rested for millisecondsBeforeTipAppears.
 */
#include "mainwindow/StatusTooltip.h"
#include "catalogue/ComposedText.h"

#include "platform/ForegroundWindow.h"

namespace
{
    struct DesktopEnvironment : myTooltip::Environment
    {
        juce::uint32 now() override
        {
            return juce::Time::getApproximateMillisecondCounter();
        }

        bool mouseCanHover() override
        {
            return juce::Desktop::getInstance().getMainMouseSource().canHover();
        }

        juce::Component* componentUnderMouse() override
        {
            return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        }

        juce::Point<float> mouseScreenPosition() override
        {
            auto& desktop = juce::Desktop::getInstance();
            auto position = desktop.getMainMouseSource().getScreenPosition();
            const auto scale = desktop.getGlobalScaleFactor();
            // At a scale of 1 the position is returned as it is; otherwise it is divided by the
            // factor, so a point at x = 300 with a scale of 1.5 gives x = 200.
            return scale != 1.0f ? position / scale : position;
        }

        bool anyMouseButtonDown() override
        {
            return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
        }

        bool anotherProcessWindowInFront() override
        {
            return platform::anotherProcessWindowInFront();
        }
    };
}

std::unique_ptr<myTooltip::Environment> myTooltip::makeDesktopEnvironment()
{
    return std::make_unique<DesktopEnvironment>();
}

myTooltip::myTooltip (juce::TextEditor* bar, std::unique_ptr<Environment> env)
    : Component ("tooltip"), statusBar (bar), environment (std::move (env))
{
    setVisible (false);

    // A touch screen has no hover, so there would never be a tip to show.
    if (environment->mouseCanHover())
        startTimer (tickMilliseconds);

    statusBar->setFont (juce::Font (15.0f));
}

myTooltip::~myTooltip()
{
    hideTip();
    stopTimer();
}

juce::String myTooltip::getTipFor (juce::Component* component)
{
    auto* client = dynamic_cast<juce::TooltipClient*> (component);

    // A null component also ends here, because dynamic_cast of nullptr gives nullptr before the
    // component is dereferenced.
    if (client == nullptr
        || environment->anyMouseButtonDown()
        || component->isCurrentlyBlockedByAnotherModalComponent())
        return {};

    auto tip = client->getTooltip();

    // Asking the window manager costs round trips to the X server on every tick: only a
    // component that has a tip to show is worth it.
    if (tip.isEmpty() || environment->anotherProcessWindowInFront())
        return {};

    return tip;
}

void myTooltip::displayTip (const juce::String& tip)
{
    // The status bar has one line; accents are drawn on their letters.
    statusBar->setText (composedtext::composed (tip).replace ("\r\n", "  "), false);

    // While the guard is set, a nested call only writes the status bar; tipShowing and visibility
    // are left to the outer call.
    if (! reentrant)
    {
        const juce::ScopedValueSetter<bool> guard (reentrant, true);

        if (tip != tipShowing)
            tipShowing = tip;

        setVisible (true);
    }
}

void myTooltip::hideTip()
{
    statusBar->setText ({}, false);

    if (! reentrant)
    {
        tipShowing = {};
        setVisible (false);
    }
}

void myTooltip::timerCallback()
{
    const auto now = environment->now();

    auto* component = environment->mouseCanHover() ? environment->componentUnderMouse() : nullptr;
    const auto tip = getTipFor (component);

    // Moving between two components that carry the same text still counts as a change.
    const bool tipChanged = tip != lastTipUnderMouse || component != lastComponentUnderMouse;
    lastTipUnderMouse = tip;
    lastComponentUnderMouse = component;

    const auto mousePos = environment->mouseScreenPosition();
    // More than 12 pixels between two ticks (123 ms apart) counts as a change too, so a mouse
    // sweeping across tips restarts the wait.
    const bool movedQuickly = mousePos.getDistanceFrom (lastMousePos) > 12.0f;
    lastMousePos = mousePos;

    if (tipChanged || movedQuickly)
        lastCompChangeTime = now;

    // A tip already written, or one hidden less than 500 ms ago, lets the next tip follow without
    // waiting.
    if (isVisible() || now < lastHideTime + 500)
    {
        if (component != nullptr && tip.isNotEmpty())
        {
            if (tipChanged)
                displayTip (tip);
        }
        else if (isVisible())
        {
            // This hide time opens the 500 ms window above.
            lastHideTime = now;
            hideTip();
        }
    }
    else if (tip.isNotEmpty() && tip != tipShowing
             && now > lastCompChangeTime + (juce::uint32) millisecondsBeforeTipAppears)
    {
        // With the 1 ms default, a tip that changed on one tick fails now > now + 1 on that tick
        // and appears on the next unchanged tick, about 123 ms later.
        displayTip (tip);
    }
}
