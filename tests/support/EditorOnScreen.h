#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "dialogs/FileBrowser.h"
#include "mainwindow/LeftTabs.h"
#include "mainwindow/PluginEditor.h"

namespace testsupport
{
    // Runs the message loop until done() holds or the time is up.
    inline void pumpUntil (std::function<bool()> done, int timeoutMs = 5000)
    {
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    inline void pump (int ms) { pumpUntil ([] { return false; }, ms); }

    // A key down, typed and up through the window's own key handling, as the system delivers it.
    inline void pressKey (juce::Component& window, const juce::KeyPress& key)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleKeyUpOrDown (true);
        peer->handleKeyPress (key);
        peer->handleKeyUpOrDown (false);
    }

    // A press and a release through the window's own mouse handling, as the pointer gives them.
    inline void clickAt (juce::Component& target, juce::Point<int> local)
    {
        auto* top = target.getTopLevelComponent();
        auto* peer = top->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = top->getLocalPoint (&target, local).toFloat();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        auto time = juce::Time::currentTimeMillis();

        peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, time);
        pump (20);
        peer->handleMouseEvent (mouse, at, left, 0.0f, 0.0f, time + 30);
        pump (20);
        peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, time + 60);
        pump (20);
    }

    // Double click, type, Return on an editable cell of an on-screen editor: true when the
    // cell offered a text editor. Waits until the edit is committed (the cell may be rebuilt).
    inline bool typeAndReturn (juce::Label* label, juce::Component& editor, const juce::String& text)
    {
        juce::Component::SafePointer<juce::Label> cell (label);

        if (cell == nullptr)
            return false;

        cell->showEditor();
        auto* typing = cell->getCurrentTextEditor();

        if (typing == nullptr)
            return false;

        typing->setText (text, false);
        typing->grabKeyboardFocus();
        editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pumpUntil ([&] { return cell == nullptr || cell->getCurrentTextEditor() == nullptr; }, 1000);
        return true;
    }

    // Puts an editor on the desktop like a host's window and dismisses the processor's
    // start-up notice about fonts, so focus and modal states behave as in a host.
    inline void showOnDesktop (juce::Component& editor)
    {
        editor.setTopLeftPosition (20, 20);
        editor.addToDesktop (0);
        editor.setVisible (true);
        pump (50);

        auto* mcm = juce::ModalComponentManager::getInstance();

        for (int i = mcm->getNumModalComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (mcm->getModalComponent (i)))
                alert->exitModalState (0);

        // The window manager's focus events of the notice settle before a test types.
        pump (50);
        // The window may not be mapped yet at the first tries.
        pumpUntil ([&]
        {
            auto* peer = editor.getPeer();

            if (peer != nullptr && ! peer->isFocused())
                peer->grabFocus();

            return peer != nullptr && peer->isFocused();
        }, 5000);
        editor.grabKeyboardFocus();
        pump (100);
    }

    // The browser takes a rescan request within its next tick: a test that looks at the request
    // itself stops the browser's timers first.
    inline bool holdBrowserRescans (juce::Component& editor)
    {
        auto* window = dynamic_cast<SablecordProcessorEditor*> (&editor);

        if (window == nullptr || window->leftPanel == nullptr)
            return false;

        auto* browser = dynamic_cast<myFileTreeClass*> (window->leftPanel->getTabContentComponent (0));

        if (browser == nullptr)
            return false;

        browser->stopTimer();
        browser->changeWatch.stopTimer();
        return true;
    }
}
