// The keyboard focus of the plug-in's window as a host's user moves it with the mouse. Inside a
// host, a click makes the embedded window lose the X focus and get it back after the click.

#include <gtest/gtest.h>

#include "dialogs/Preferences.h"
#include "mainwindow/LeftTabs.h"
#include "support/CatalogueWindow.h"

#include <X11/Xlib.h>
#undef KeyPress // Xlib's event number, not the framework's class

using namespace testsupport;

namespace
{
    struct WindowFocus : CatalogueWindow
    {
        void SetUp() override
        {
            CatalogueWindow::SetUp();

            if (IsSkipped())
                return;

            for (auto name : { "Kick", "Snare", "Hat" })
                addFile (name);

            open();
            answers->answerQuestions = false;
            ASSERT_TRUE (editor->getPeer()->isFocused()) << "the test window could not take the focus";

        }

        juce::ComponentPeer& peer() { return *editor->getPeer(); }

        // A left click through the window, as the system delivers it.
        void click (juce::Component& target, juce::Point<int> at)
        {
            const auto position = editor->getLocalPoint (&target, at).toFloat();
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
            const auto pressure = juce::MouseInputSource::defaultPressure;
            const auto orientation = juce::MouseInputSource::defaultOrientation;
            // Far apart in time: never a double click.
            time += 1000;

            peer().handleMouseEvent (mouse, position, {}, pressure, orientation, time);
            peer().handleMouseEvent (mouse, position, juce::ModifierKeys::leftButtonModifier, pressure, orientation, time + 1);
            peer().handleMouseEvent (mouse, position, {}, pressure, orientation, time + 2);
        }

        void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre()); }

        void clickRow (int row)
        {
            auto& table = panel().table;
            click (table, table.getRowPosition (row, true).getCentre());
        }

        void press (const juce::KeyPress& key)
        {
            peer().handleKeyUpOrDown (true);
            peer().handleKeyPress (key);
            peer().handleKeyUpOrDown (false);
        }

        void type (const juce::String& text)
        {
            for (auto c : text)
                press (juce::KeyPress (0, {}, c));
        }

        // The window loses the X focus to the host's window, as at the start of a click in a host.
        // Without a window manager the server's focus-out may not reach the window's peer; it
        // then hears of it as the event would tell it.
        void loseWindowFocus()
        {
            auto* display = XOpenDisplay (nullptr);
            ASSERT_NE (display, nullptr);
            XSetInputFocus (display, None, RevertToNone, CurrentTime);
            XCloseDisplay (display);
            pumpUntil ([this] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }, 300);

            if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
                peer().handleFocusLoss();

            ASSERT_FALSE (peer().isFocused());
            ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
        }

        // The window's X focus events of the last click have arrived.
        void settle() { pump (200); }

        juce::TextEditor& searchField() { return panel().searchBar.searchEditor; }

        // A button of the left panel that takes the keys (the browser's first root button).
        juce::Button* leftPanelButton()
        {
            std::function<juce::Button* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Button*
            {
                if (auto* b = dynamic_cast<juce::TextButton*> (&c); b != nullptr && b->isShowing() && b->getWantsKeyboardFocus())
                    return b;

                for (auto* child : c.getChildren())
                    if (auto* found = find (*child))
                        return found;

                return nullptr;
            };

            return find (*editor->leftPanel);
        }

        juce::int64 time = juce::Time::currentTimeMillis();
    };
}

TEST_F (WindowFocus, AClickedFieldKeepsTheKeysWhenTheWindowGetsTheFocusBack)
{
    auto* earlier = leftPanelButton();
    ASSERT_NE (earlier, nullptr);
    earlier->grabKeyboardFocus();
    ASSERT_TRUE (earlier->hasKeyboardFocus (false));

    loseWindowFocus();
    click (searchField());
    settle();

    EXPECT_TRUE (peer().isFocused());
    EXPECT_TRUE (searchField().hasKeyboardFocus (false));
    EXPECT_FALSE (earlier->hasKeyboardFocus (false));

    type ("saw");
    EXPECT_EQ (searchField().getText(), "saw");
    writeScreenshot (*editor, "typed-search-after-focus-return.png");
}

// The search field selects what it holds when the focus comes to it from elsewhere, and keeps its
// caret when its window gets the focus back (Alt+Tab, or a key the host passes on, which gives the
// field the focus back first): what the user types then goes on where they left off.
TEST_F (WindowFocus, TheSearchFieldKeepsItsCaretWhenTheWindowGetsTheFocusBack)
{
    auto* elsewhere = leftPanelButton();
    ASSERT_NE (elsewhere, nullptr);
    elsewhere->grabKeyboardFocus();
    click (searchField());
    settle();
    type ("k");
    ASSERT_EQ (searchField().getText(), "k");

    loseWindowFocus();
    peer().handleFocusGain();
    EXPECT_TRUE (searchField().hasKeyboardFocus (false));
    type ("ick");
    EXPECT_EQ (searchField().getText(), "kick");

    // From elsewhere, the field's text is selected again.
    elsewhere->grabKeyboardFocus();
    click (searchField());
    settle();
    type ("x");
    EXPECT_EQ (searchField().getText(), "x");
}

TEST_F (WindowFocus, AClickedRowGivesTheTableTheKeys)
{
    for (bool inAHost : { false, true })
    {
        SCOPED_TRACE (inAHost ? "the window loses and regains the focus around the click" : "a plain window");
        auto& table = panel().table;
        click (searchField());
        settle();
        ASSERT_TRUE (searchField().hasKeyboardFocus (false));

        if (inAHost)
            loseWindowFocus();

        clickRow (0);
        settle();

        EXPECT_TRUE (table.hasKeyboardFocus (true));
        EXPECT_EQ (table.getSelectedRow (0), 0);

        const auto typed = searchField().getText();
        press (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (table.getSelectedRow (0), 1);
        EXPECT_EQ (table.getNumSelectedRows(), 1);
        EXPECT_EQ (searchField().getText(), typed);
    }
}

TEST_F (WindowFocus, TheKeysGoBackToTheTableWhenAQuestionOrADialogCloses)
{
    auto& table = panel().table;
    clickRow (0);
    settle();
    ASSERT_TRUE (table.hasKeyboardFocus (true));

    // Delete asks, and the question is up once the key is handled; the user clicks Cancel with
    // the mouse.
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "Remove \"Kick\" from Database?");
    ASSERT_TRUE (processor->messageBox->awaitsAnswer());
    click (processor->messageBox->secondButton);
    settle();
    EXPECT_FALSE (processor->messageBox->isVisible());

    EXPECT_TRUE (table.hasKeyboardFocus (true));
    EXPECT_EQ (dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent()), nullptr);
    press (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (table.getSelectedRow (0), 1);
    EXPECT_EQ (storedIds().size(), 3);

    // A dialog over the window, closed again.
    auto* preferences = openVeiledDialog (*processor, processor->preferencesWindow, "Preferences");
    pump (50);
    EXPECT_FALSE (table.hasKeyboardFocus (true));
    preferences->buttonClicked (&preferences->closeButton);
    settle();

    EXPECT_TRUE (table.hasKeyboardFocus (true));
    press (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (table.getSelectedRow (0), 0);
}
