// The keys after something put up over the window ends: they go back to what had them (the
// table, the search field with its caret), also when a pop-up menu opened it (nothing has the keys
// while a menu is up); when nothing did, they are the table's.

#include "core/MessageOverlay.h"
#include "core/InfoThread.h"
#include "dialogs/AttributesManager.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/Preferences.h"
#include "support/CatalogueWindow.h"

using namespace testsupport;

namespace
{
    struct KeysBack : CatalogueWindow
    {
        void SetUp() override
        {
            CatalogueWindow::SetUp();

            if (IsSkipped())
                return;

            fill();
            open();
            ASSERT_TRUE (editor->getPeer()->isFocused()) << "the test window could not take the focus";
        }

        virtual void fill()
        {
            for (auto name : { "a", "b", "c", "d" })
                files.add (addFile (name));
        }

        // Sends a key through the window, as the system would deliver it.
        void press (const juce::KeyPress& key)
        {
            pressKey (*editor, key);
            pump (20);
        }

        void type (const juce::String& text)
        {
            for (auto c : text)
                press (juce::KeyPress ((int) c, {}, c));
        }

        juce::TextEditor& searchField() { return panel().searchBar.searchEditor; }

        // The value cell of the attribute panel's line with this label.
        juce::Component* valueCell (const juce::String& label)
        {
            for (int i = 0; i < processor->selectionPropertyRows.size(); ++i)
                if ((*processor->selectionPropertyRows[i])[0] == label)
                    return attributes().table.getCellComponent (2, i);

            return nullptr;
        }

        bool noticeUp() const
        {
            auto* box = processor->messageBox.get();
            return box != nullptr && box->isVisible() && ! box->awaitsAnswer();
        }

        void clickOk()
        {
            ASSERT_TRUE (noticeUp());
            auto& ok = processor->messageBox->firstButton;
            clickAt (ok, ok.getLocalBounds().getCentre());
            pump (50);
            EXPECT_FALSE (noticeUp());
        }

        // The window opened again, with the notice about the missing font that each start shows
        // where the font is not installed.
        void reopenWithTheFontNotice()
        {
            answers.reset();
            editor.reset();
            processor->fontAlertPending = true;
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            showOnDesktop (*editor);
            answers = std::make_unique<ScriptedAnswers> (*processor);
            pumpUntil ([this] { return noticeUp(); });
            ASSERT_TRUE (noticeUp());
            ASSERT_TRUE (processor->messageBox->titleText.contains ("Arial Unicode MS"));
        }

        // The user has clicked this row: it is selected and the table has the keys.
        void tableHasKeysOn (int row)
        {
            panel().table.selectRow (row);
            panel().table.grabKeyboardFocus();
            pump (50);
            ASSERT_TRUE (panel().table.hasKeyboardFocus (true));
        }

        settingsPopUpClass& settings() { return panel().settingsButton; }

        // A menu shown by show() takes the window system's focus, as it does in a host, so
        // nothing of the editor has the keys; then the item at this position is chosen.
        void chooseFromMenu (std::function<void()> show, int position)
        {
            answers->stopTimer();
            show();

            auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            ASSERT_TRUE (menu != nullptr && menu->isOnDesktop() && menu->getPeer() != nullptr);
            menu->getPeer()->grabFocus();
            pumpUntil ([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }, 2000);
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << "the menu did not take the focus";

            answers->menuChoices = { position };
            answers->startTimer (10);
        }

        void chooseFromSettingsMenu (int position)
        {
            chooseFromMenu ([this] { settings().buttonClicked (settings().settingsButton.get()); }, position);
        }

        // The folder chooser that is up over the editor, if any.
        juce::Component* chooser() const
        {
            for (auto* child : editor->getChildren())
                if (child->isVisible())
                    for (auto* inner : child->getChildren())
                        if (dynamic_cast<juce::FileBrowserComponent*> (inner) != nullptr)
                            return child;

            return nullptr;
        }

        template <class Window>
        void closeDialog (std::unique_ptr<Window>& window)
        {
            ASSERT_TRUE (window != nullptr && window->isVisible());
            window->buttonClicked (&window->closeButton);
            pump (50);
        }

        juce::Array<juce::File> files;
        TempFolder library;
    };
}

// Each ends, and Down moves the table's selection, as before it came.
TEST_F (KeysBack, AfterAnythingOpenedFromAMenuOrTheTableEndsTheTableHasTheKeys)
{
    struct Case
    {
        const char* name;
        int startRow;
        std::function<void()> openAndEnd;
    };

    const Case cases[] = {
        { "the Attributes Manager from the settings menu", 0, [this]
          {
              chooseFromSettingsMenu (1);
              pumpUntil ([this] { return processor->attributesManagerWindow != nullptr; });
              pump (100);
              closeDialog (processor->attributesManagerWindow);
          } },
        { "the Extensions Manager from the settings menu", 0, [this]
          {
              chooseFromSettingsMenu (2);
              pumpUntil ([this] { return processor->extensionsManagerWindow != nullptr; });
              pump (100);
              closeDialog (processor->extensionsManagerWindow);
          } },
        { "Preferences from the settings menu", 0, [this]
          {
              chooseFromSettingsMenu (4);
              pumpUntil ([this] { return processor->preferencesWindow != nullptr; });
              pump (100);
              closeDialog (processor->preferencesWindow);
          } },
        { "the scan's \"No new files\" from the settings menu", 0, [this]
          {
              processor->libraryFolder = library.folder.getFullPathName();
              processor->libraryLastSearch = "0";
              chooseFromSettingsMenu (3);
              pumpUntil ([this] { return answers->overlayTitles.contains ("No new files"); });
              pumpUntil ([this] { return processor->infoJob == nullptr && processor->modalJobsRunning == 0; });
              pump (50);
          } },
        { "the row menu's Remove, then Cancel", 0, [this]
          {
              answers->answers = { 2 };
              chooseFromMenu ([this] { rightClickRow ((*processor->shownRows[0])[0]); }, 2);
              pumpUntil ([this] { return ! answers->asked.empty(); });
              answers->settle();
          } },
        { "a missing file's \"Search file\", then Escape in the chooser", 1, [this]
          {
              // Down onto a row whose file is gone asks where it is.
              ASSERT_TRUE (files[2].deleteFile());
              answers->answers = { 1 };
              press (juce::KeyPress (juce::KeyPress::downKey));
              pumpUntil ([this] { return chooser() != nullptr; });
              ASSERT_NE (chooser(), nullptr);
              pump (50);
              press (juce::KeyPress (juce::KeyPress::escapeKey));
              pumpUntil ([this] { return chooser() == nullptr; });
              pump (50);
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tableHasKeysOn (c.startRow);
        const auto before = panel().table.getSelectedRow (0);

        c.openAndEnd();
        const auto afterwards = panel().table.getSelectedRow (0);

        press (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (panel().table.getSelectedRow (0), afterwards + 1) << "the selection was on row " << before;
        EXPECT_TRUE (panel().table.hasKeyboardFocus (true));
    }
}

// A notice has the keys while it is up: Delete does not ask to remove the selected row in its
// place, and the notice stays until its Ok.
TEST_F (KeysBack, ANoticeTakesTheKeysUntilItsOk)
{
    const auto text = folder.file ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("x"));
    tableHasKeysOn (0);
    const auto stored = storedIds();

    // Were Delete to reach the table, its question would be confirmed.
    answers->answers = { 1 };
    panel().filesDropped ({ text.getFullPathName() }, 10, 10);

    auto noticeUp = [this]
    {
        auto* box = processor->messageBox.get();
        return box != nullptr && box->isVisible() && box->titleText == "Files not added";
    };

    // The drop's walk runs as a job; the notice comes once it has ended.
    pumpUntil (noticeUp);
    ASSERT_TRUE (noticeUp());
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    answers->settle();

    EXPECT_TRUE (noticeUp());
    EXPECT_TRUE (answers->asked.empty());
    EXPECT_EQ (storedIds(), stored);
    EXPECT_EQ (processor->shownRows.size(), stored.size());

    processor->messageBox->buttonClicked (&processor->messageBox->firstButton);
    pump (50);
    EXPECT_FALSE (noticeUp());

    press (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (panel().table.getSelectedRow (0), 1);
}

// After a notice's Ok the keys go back to what had them before it. When nothing did (the font
// notice at the window's start, or a notice about a value typed into a cell, whose editor has
// closed), they are the table's: Down moves its selection.
TEST_F (KeysBack, AfterANoticesOkTheTableHasTheKeys)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
    };

    const Case cases[] = {
        { "the font notice at the window's start", [this]
          {
              reopenWithTheFontNotice();
              panel().table.selectRow (1);
          } },
        { "\"File with this name already exists\" after a rename in the Filename row", [this]
          {
              tableHasKeysOn (0);
              pump (100);
              ASSERT_TRUE (typeAndReturn (dynamic_cast<juce::Label*> (valueCell ("Filename")), *editor, "b"));
              pumpUntil ([this] { return noticeUp(); }, 2000);
              ASSERT_TRUE (noticeUp());
              EXPECT_EQ (processor->messageBox->titleText, "File with this name already exists");
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.raise();
        const auto before = panel().table.getSelectedRow (0);
        clickOk();

        press (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (panel().table.getSelectedRow (0), before + 1);
        EXPECT_TRUE (panel().table.hasKeyboardFocus (true));
    }
}

// Keys given back to the search field keep its text and caret: "ab" typed, something put up over
// the window and ended, then "cd" gives "abcd". A click or Tab into it from elsewhere still
// selects what it holds.
TEST_F (KeysBack, TheSearchFieldGetsTheKeysBackWithItsCaret)
{
    struct Case
    {
        const char* name;
        std::function<void()> openAndEnd;
    };

    const Case cases[] = {
        { "the Attributes Manager from the settings menu", [this]
          {
              chooseFromSettingsMenu (1);
              pumpUntil ([this] { return processor->attributesManagerWindow != nullptr; });
              pump (100);
              closeDialog (processor->attributesManagerWindow);
          } },
        { "a notice", [this]
          {
              processor->showMessage ("Cannot rename file", {}, "Ok");
              clickOk();
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tableHasKeysOn (0);
        clickAt (searchField(), searchField().getLocalBounds().getCentre());
        type ("ab");
        ASSERT_EQ (searchField().getText(), "ab");

        c.openAndEnd();
        EXPECT_TRUE (searchField().hasKeyboardFocus (false));
        type ("cd");
        EXPECT_EQ (searchField().getText(), "abcd");
    }

    // Tab into it from the component before it.
    auto* before = searchField().createKeyboardFocusTraverser()->getPreviousComponent (&searchField());
    ASSERT_NE (before, nullptr);
    before->grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_TRUE (searchField().hasKeyboardFocus (false));
    type ("x");
    EXPECT_EQ (searchField().getText(), "x");
}

namespace
{
    // Rows enough that a value typed for all of them is stored by a job under its overlay.
    struct KeysBackAfterAnEdit : KeysBack
    {
        void fill() override
        {
            addAttribute ("att_Mood", "Mood");
            KeysBack::fill();
            addRows (146);
        }
    };
}

// A value typed into a combo of the attribute panel for 150 rows is stored under the job's
// overlay. The combo's editor has closed by then, so nothing had the keys before it: when it ends,
// they are the table's, not those of the search field, where a letter typed next would replace the
// search, nor of whatever else comes first in the window.
TEST_F (KeysBackAfterAnEdit, AfterTheJobsOverlayTheTableHasTheKeys)
{
    clickAt (searchField(), searchField().getLocalBounds().getCentre());
    type ("kept");
    ASSERT_EQ (searchField().getText(), "kept");

    tableHasKeysOn (0);
    panel().table.selectRangeOfRows (0, 149);
    pump (300);
    ASSERT_EQ (processor->selectedIds->size(), 150);

    auto* cell = dynamic_cast<TableDemoComponent::TagTableComponent::ColumnCustomComponent*> (valueCell ("Mood"));
    ASSERT_NE (cell, nullptr);
    cell->comboBox.showEditor();
    auto* typing = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (typing, nullptr);
    typing->setText ("warm", false);
    press (juce::KeyPress (juce::KeyPress::returnKey));
    answers->settle();
    pump (100);

    EXPECT_TRUE (answers->overlayTitles.contains (TableDemoComponent::TagTableComponent::jobTitle));
    EXPECT_EQ (stored ("att_Mood", "1"), "warm");
    EXPECT_TRUE (panel().table.hasKeyboardFocus (true));
    type ("q");
    EXPECT_EQ (searchField().getText(), "kept");
}
