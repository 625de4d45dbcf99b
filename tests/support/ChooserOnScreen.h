/*
 * Searches a window's component tree depth-first for a file browser, then climbs from it to the
 * ancestor just below the window, and looks among that ancestor's direct children for buttons.
 * Both are SafePointers, so they become null once those components are deleted, and shown() then
 * reports false.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
    // The real folder chooser as shown in a window: its file browser, the box holding it (a child
    // of the window), and its buttons by their text.
    struct ChooserOnScreen
    {
        // Each child is tested before its own subtree, so the first browser in child order wins.
        static juce::FileBrowserComponent* browserIn (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                    return browser;

                if (auto* found = browserIn (*child))
                    return found;
            }

            return nullptr;
        }

        explicit ChooserOnScreen (juce::Component& window)
            : browser (browserIn (window))
        {
            // The climb stops short of the window, so a browser placed directly in the window
            // leaves panel null.
            if (browser != nullptr)
                for (auto* c = browser->getParentComponent(); c != nullptr && c != &window; c = c->getParentComponent())
                    panel = c;
        }

        bool shown() const { return browser != nullptr && panel != nullptr && panel->isVisible(); }

        juce::Button* button (const juce::String& text) const
        {
            // Only direct children with exactly matching text count; nested buttons are not found.
            if (panel != nullptr)
                for (auto* child : panel->getChildren())
                    if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                        return b;

            return nullptr;
        }

        juce::Component::SafePointer<juce::FileBrowserComponent> browser;
        juce::Component::SafePointer<juce::Component> panel;
    };
}
