/*
 * Tests the Preferences window opened from the settings menu: its layout, the library-folder and
 * database choosers, the new-files dialog switch, and what happens when the editor or the whole
 * instance goes away while a chooser is pending. The fixture builds on CatalogueWindow and opens
 * the window in SetUp. A ScriptedFolderChooser member gives each chooser request its scripted
 * answer and records what was asked, so tests can check both sides. Buttons are driven either
 * through the message loop or by calling the handler directly, and results are read from processor
 * fields and from the stored settings separately. One test uninstalls the scripted chooser to
 * drive the real one with Escape, and the last writes a screenshot and samples its pixels.
 */
#include "core/Alerts.h"
#include "core/MessageOverlay.h"
#include "dialogs/Preferences.h"
#include "mainwindow/SettingsPopUp.h"
#include "platform/XdgFolders.h"
#include "support/CatalogueWindow.h"
#include "support/ChooserOnScreen.h"
#include "support/ScriptedFolderChooser.h"

using namespace testsupport;

namespace
{
    // The Preferences opened from the settings menu, with choosers answered from a script.
    struct Preferences : CatalogueWindow
    {
        // Opens the editor and picks the preferences item from the settings menu; every test's
        // prefs() call dereferences the resulting window.
        void SetUp() override
        {
            CatalogueWindow::SetUp();

            // A skip raised inside the base SetUp only leaves that function, so this check stops
            // the editor from being opened for a skipped test.
            if (IsSkipped())
                return;

            open();
            panel().settingsButton.menuItemChosen (settingsPopUpClass::preferencesItem);
            // A fatal failure here stops the test body from running, so prefs() never dereferences
            // a null window.
            ASSERT_NE (processor->preferencesWindow, nullptr);
        }

        void TearDown() override
        {
            // The watcher a test installs captures that test's local list by reference, and the
            // list is gone by now, so the watcher is cleared before alerts are dismissed.
            Alerts::setWatcher ({});
            dismissAlerts();
            CatalogueWindow::TearDown();
        }

        // Reaches through the outer window to the component inside it; this is only valid while
        // both the editor and the window exist.
        PreferencesComponentClass& prefs() { return processor->preferencesWindow->preferencesWindow; }

        // A click as the user's, delivered through the message loop.
        void click (juce::Button& button)
        {
            // triggerClick only posts the click, so the handler runs during the pump that follows,
            // as it would for a user's click.
            button.triggerClick();
            pump (50);
        }

        // The click's handler itself, so nothing runs between it and the checks.
        void clickNow (juce::Button& button) { prefs().buttonClicked (&button); }

        // True only when all three refresh requests are raised, which is what a database change
        // must do.
        bool flagsSet() const
        {
            return processor->rowsNeedReload && processor->filtersNeedRefresh && processor->tableNeedsRefresh;
        }

        // Resetting first means a later flagsSet() proves the step under test raised the flags,
        // not earlier work.
        void clearFlags()
        {
            processor->rowsNeedReload = false;
            processor->filtersNeedRefresh = false;
            processor->tableNeedsRefresh = false;
        }

        // Reads the persisted setting, so a test can check it apart from the processor's in-memory
        // copy.
        juce::String stored (const juce::String& name) const { return catalogue.settings.value (name); }

        // Answers requests from answers in order; once they run out, or when the answer is an
        // empty File, the request counts as cancelled.
        ScriptedFolderChooser chooser;
    };
}

TEST_F (Preferences, GroupsAndControlsInTheirPlaces)
{
    auto& p = prefs();
    // The window is 500 by 260 and centred in the editor.
    EXPECT_EQ (p.getBounds(), editor->getLocalBounds().withSizeKeepingCentre (500, 260));

    struct Placed { juce::Component& child; juce::Component& parent; juce::Rectangle<int> bounds; juce::String text; };
    // Each row gives the expected parent, the bounds relative to that parent and the shown text;
    // panels have empty text because only labels and buttons have their text checked.
    const Placed placed[] = {
        { p.libraryPanel, p, { 25, 25, 460, 50 }, {} },
        { p.libraryCaption, p.libraryPanel, { 5, 5, 300, 18 }, "Library folder" },
        { p.libraryPathLabel, p.libraryPanel, { 5, 23, 300, 18 }, processor->libraryFolder },
        { p.librarySelectButton, p.libraryPanel, { 310, 23, 50, 18 }, "SELECT" },
        { p.databasePanel, p, { 25, 75, 500, 50 }, {} },
        { p.databaseCaption, p.databasePanel, { 5, 5, 300, 18 }, "Database path" },
        { p.databasePathLabel, p.databasePanel, { 5, 23, 300, 18 }, catalogue.databaseFile().getFullPathName() },
        { p.databaseSelectButton, p.databasePanel, { 310, 23, 50, 18 }, "SELECT" },
        { p.createNewButton, p.databasePanel, { 370, 23, 90, 18 }, "CREATE NEW" },
        { p.dialogPanel, p, { 25, 125, 460, 50 }, {} },
        { p.dialogSwitch, p.dialogPanel, { 10, 15, 30, 18 }, "ON" },
        { p.dialogCaption, p.dialogPanel, { 45, 15, 300, 18 }, "Edit attributes before drop into Database" },
        { p.closeButton, p, { 175, 215, 150, 30 }, "Close" },
    };

    for (auto& c : placed)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.child.getParentComponent(), &c.parent);
        EXPECT_EQ (c.child.getBounds(), c.bounds);
        EXPECT_TRUE (c.child.isVisible());

        // The cast decides what the text column means: a label's text or a button's caption. Any
        // other component is checked only for parent, bounds and visibility.
        if (auto* label = dynamic_cast<juce::Label*> (&c.child))
        {
            EXPECT_EQ (label->getText(), c.text);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&c.child))
        {
            EXPECT_EQ (button->getButtonText(), c.text);
        }
    }

    EXPECT_EQ (processor->libraryFolder, "<not selected>");   // no folder stored yet
    EXPECT_EQ (p.databasePathLabel.getTooltip(), catalogue.databaseFile().getFullPathName());
    EXPECT_EQ (p.libraryCaption.findColour (juce::Label::textColourId), juce::Colour (0xfff5f5f5));
    EXPECT_EQ (p.libraryPathLabel.findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3));
    EXPECT_FALSE (p.libraryPathLabel.isEditable());
    EXPECT_TRUE (p.dialogSwitch.getToggleState());
    EXPECT_TRUE (p.closeButton.isConnectedOnLeft() && p.closeButton.isConnectedOnRight());

    // "Close" hides the dialog and leaves it in place.
    click (p.closeButton);
    // Hidden and disabled, while preferencesWindow stays non-null.
    EXPECT_FALSE (processor->preferencesWindow->isVisible());
    EXPECT_FALSE (processor->preferencesWindow->isEnabled());
}

TEST_F (Preferences, ChoosingTheLibraryFolderStoresItAndRestartsTheScan)
{
    TempFolder library;
    // A non-zero last-search value, set both in memory and in the settings, so a reset to "0" is
    // visible.
    processor->libraryLastSearch = "1714557600123";
    catalogue.settings.setValue ("liblastsearch", "1714557600123");

    // Cancelled: nothing changes.
    click (prefs().librarySelectButton);
    // No answers are scripted yet, so this first click is a cancel.
    ASSERT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (chooser.asked[0].kind, "folder");
    EXPECT_EQ (chooser.asked[0].title, "Selecting library folder...");
    EXPECT_EQ (chooser.asked[0].startFolder, platform::documentsFolder());
    EXPECT_EQ (processor->libraryFolder, "<not selected>");
    // Passes if the key is absent or empty.
    EXPECT_FALSE (catalogue.settings.hasValue ("libraryfolder") && stored ("libraryfolder").isNotEmpty());
    EXPECT_EQ (stored ("liblastsearch"), "1714557600123");

    chooser.answers = { library.folder };
    click (prefs().librarySelectButton);
    const auto path = library.folder.getFullPathName();
    EXPECT_EQ (processor->libraryFolder, path);
    EXPECT_EQ (stored ("libraryfolder"), path);
    // Choosing a folder resets the last search to "0" in memory and in storage, so the next scan
    // starts over.
    EXPECT_EQ (processor->libraryLastSearch, "0");
    EXPECT_EQ (stored ("liblastsearch"), "0");
    EXPECT_EQ (prefs().libraryPathLabel.getText(), path);
    EXPECT_EQ (prefs().libraryPathLabel.getTooltip(), path);
}

TEST_F (Preferences, TheNewFilesDialogSwitchStoresEachClick)
{
    auto& sw = prefs().dialogSwitch;

    // The switch starts ON, so three clicks go OFF, ON, OFF, and each click stores "0" or "1".
    for (auto [text, value] : { std::pair<const char*, const char*> { "OFF", "0" }, { "ON", "1" }, { "OFF", "0" } })
    {
        click (sw);
        EXPECT_EQ (sw.getButtonText(), text);
        EXPECT_EQ (sw.getToggleState(), juce::String (value) == "1");
        EXPECT_EQ (processor->newFilesDialog, value);
        EXPECT_EQ (stored ("newfilesdialog"), value);
    }

    // A new window shows the stored state.
    panel().settingsButton.menuItemChosen (settingsPopUpClass::preferencesItem);
    // The reopened window reads the stored "0" left by the last click.
    EXPECT_EQ (prefs().dialogSwitch.getButtonText(), "OFF");
    EXPECT_FALSE (prefs().dialogSwitch.getToggleState());
}

TEST_F (Preferences, ChoosingADatabaseResetsTheViewsAndAsksToReopen)
{
    const auto other = catalogue.settings.home.file ("other.db");
    ASSERT_TRUE (createCatalogue (other));
    const auto text = catalogue.settings.home.file ("text.db");
    // The text is long enough to have no SQLite header, so the chooser's answer is refused.
    ASSERT_TRUE (text.replaceWithText ("plain words, not a database, long enough to be no SQLite header\n"));
    juce::StringArray alerts;
    Alerts::setWatcher ([&] (auto& title, auto&) { alerts.add (title); });

    // Cancelled, then refused: nothing changes here.
    chooser.answers = { juce::File(), text };
    click (prefs().databaseSelectButton);
    click (prefs().databaseSelectButton);
    ASSERT_EQ (chooser.asked.size(), 2u);
    EXPECT_EQ (chooser.asked[0].kind, "open");
    EXPECT_EQ (chooser.asked[0].title, "Choose a database file to open...");
    EXPECT_EQ (chooser.asked[0].patterns, "*.db");
    EXPECT_EQ (chooser.asked[0].startFolder, platform::documentsFolder());
    EXPECT_EQ (alerts, texts ({ "Database, you trying to choose, is invalid!" }));
    EXPECT_EQ (processor->databasePath, catalogue.databaseFile().getFullPathName());

    // The refusal is told inside the window; the user closes it.
    ASSERT_NE (processor->messageBox, nullptr);
    // The refusal is also shown inside the window, and that box is closed so the later reopen
    // prompt is a new one.
    EXPECT_EQ (processor->messageBox->titleText, "Database, you trying to choose, is invalid!");
    EXPECT_TRUE (processor->messageBox->isShowing());
    processor->messageBox->firstButton.triggerClick();

    // A filter value ticked before the change.
    {
        // Toggle state is shared under stateLock; one ticked attribute is added so its removal can
        // be seen.
        const juce::ScopedLock sl (processor->stateLock);

        if (processor->toggleButtonsState == nullptr)
            processor->toggleButtonsState = std::make_unique<juce::XmlElement> ("toggles");

        processor->toggleButtonsState->createNewChildElement ("type")->setAttribute ("k_Drums", "1");
    }

    // Waiting out pending refreshes and then clearing the flags ties the later flagsSet() to this
    // database change alone.
    waitForRefresh();
    clearFlags();
    chooser.answers = { other };
    // The handler runs directly, so no refresh can consume the flags before they are checked.
    clickNow (prefs().databaseSelectButton);

    EXPECT_EQ (processor->databasePath, other.getFullPathName());
    EXPECT_EQ (stored ("databasepath"), other.getFullPathName());
    EXPECT_EQ (prefs().databasePathLabel.getText(), other.getFullPathName());
    EXPECT_EQ (prefs().databasePathLabel.getTooltip(), other.getFullPathName());
    EXPECT_TRUE (flagsSet());
    {
        const juce::ScopedLock sl (processor->stateLock);

        // Each group keeps its element but loses every attribute, so all ticks are cleared.
        for (auto* group : processor->toggleButtonsState->getChildIterator())
            EXPECT_EQ (group->getNumAttributes(), 0);
    }

    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "Please, reopen plugin");
    EXPECT_EQ (processor->messageBox->messageText, "");
    EXPECT_EQ (processor->messageBox->buttonCount, 1);
    EXPECT_EQ (processor->messageBox->firstButton.getButtonText(), "Ok");
    EXPECT_TRUE (processor->messageBox->isVisible());
    processor->messageBox->firstButton.triggerClick();
    // Closing the prompt and letting the refresh run gives the CREATE NEW step a clean start.
    waitForRefresh();

    // CREATE NEW: a fresh catalogue named .db, taken the same way.
    clearFlags();
    // The answer has no extension: the file created is fresh.db.
    chooser.answers = { catalogue.settings.home.file ("fresh") };
    clickNow (prefs().createNewButton);
    const auto fresh = catalogue.settings.home.file ("fresh.db");
    EXPECT_EQ (chooser.asked.back().kind, "save");
    EXPECT_EQ (chooser.asked.back().title, "Create new database...");
    EXPECT_TRUE (fresh.existsAsFile());
    EXPECT_EQ (processor->databasePath, fresh.getFullPathName());
    EXPECT_EQ (stored ("databasepath"), fresh.getFullPathName());
    EXPECT_EQ (prefs().databasePathLabel.getText(), fresh.getFullPathName());
    EXPECT_TRUE (flagsSet());
    EXPECT_EQ (processor->messageBox->titleText, "Please, reopen plugin");
}

// The host closes the editor while a chooser is open: the choice still stands, nothing of the
// gone window is touched.
TEST_F (Preferences, EditorClosedWhileAChooserIsOpen)
{
    TempFolder library;
    const auto other = catalogue.settings.home.file ("other.db");
    ASSERT_TRUE (createCatalogue (other));

    // Each button is picked by a function because the window is rebuilt on every pass.
    struct Case { std::function<juce::Button& (PreferencesComponentClass&)> button; juce::File answer; };
    const Case cases[] = {
        { [] (auto& p) -> juce::Button& { return p.librarySelectButton; }, library.folder },
        { [] (auto& p) -> juce::Button& { return p.databaseSelectButton; }, other },
    };

    for (auto& c : cases)
    {
        // The previous pass deleted the editor, so a new one is created, shown and given a new
        // Preferences window.
        if (editor == nullptr)
        {
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
            showOnDesktop (*editor);
            panel().settingsButton.menuItemChosen (settingsPopUpClass::preferencesItem);
        }

        // The SafePointer turns null when the window is deleted, so its end can be checked without
        // touching freed memory.
        juce::Component::SafePointer<PreferencesComponentClass> window (&prefs());
        chooser.answers = { c.answer };
        // Runs while the chooser is open and deletes the editor in the middle of the choice.
        chooser.whileOpen = [this] { editor.reset(); };
        c.button (*window).triggerClick();
        pumpUntil ([&] { return editor == nullptr; });
        pump (50);
        // Cleared so the callback cannot delete the editor again from a later chooser.
        chooser.whileOpen = {};

        EXPECT_EQ (window, nullptr);
    }

    // The processor keeps both choices even though their windows were gone.
    EXPECT_EQ (processor->libraryFolder, library.folder.getFullPathName());
    EXPECT_EQ (stored ("liblastsearch"), "0");
    EXPECT_EQ (processor->databasePath, other.getFullPathName());
    EXPECT_TRUE (flagsSet());   // no editor took them
}

// The chooser answers after the click has returned, as the real one does once the user picks:
// the choice is taken and shown then; one that comes after the host closed the whole instance
// takes nothing.
TEST_F (Preferences, ChoosersAnswerAfterTheClick)
{
    TempFolder library;
    // Answers are held until answerHeld() hands them over; here it delivers one each time.
    chooser.holdAnswers = true;
    chooser.answers = { library.folder };
    clickNow (prefs().librarySelectButton);

    ASSERT_EQ (chooser.asked.size(), 1u);
    // The chooser was opened inside the editor.
    EXPECT_EQ (chooser.askedInside[0], editor.get());
    // Nothing changes before the answer arrives.
    EXPECT_NE (processor->libraryFolder, library.folder.getFullPathName());
    EXPECT_EQ (chooser.answerHeld(), 1u);
    EXPECT_EQ (processor->libraryFolder, library.folder.getFullPathName());
    EXPECT_EQ (prefs().libraryPathLabel.getText(), library.folder.getFullPathName());

    const auto fresh = catalogue.settings.home.file ("fresh.db");
    chooser.answers = { fresh };
    clickNow (prefs().createNewButton);
    EXPECT_EQ (chooser.askedInside.back(), editor.get());
    // Cleared after the click and before delivery, so flagsSet() shows that delivery raised them.
    clearFlags();
    EXPECT_EQ (chooser.answerHeld(), 1u);
    EXPECT_EQ (processor->currentDatabasePath(), fresh.getFullPathName());
    EXPECT_EQ (prefs().databasePathLabel.getText(), fresh.getFullPathName());
    EXPECT_TRUE (flagsSet());

    const auto before = stored ("databasepath");
    const auto late = catalogue.settings.home.file ("late.db");
    chooser.answers = { late };
    clickNow (prefs().databaseSelectButton);
    // The whole instance is torn down before the held answer arrives.
    answers.reset();
    editor.reset();
    processor.reset();
    // The answer is delivered, yet the setting is unchanged and late.db is never created.
    EXPECT_EQ (chooser.answerHeld(), 1u);
    EXPECT_EQ (stored ("databasepath"), before);
    EXPECT_FALSE (late.exists());
}

// Escape in the real choosers the Preferences open cancels them wherever the caret is: in the name
// field a new catalogue is named in from the start, and in an existing one's once it is clicked.
TEST_F (Preferences, EscapeWithTheCaretInAChoosersNameFieldCancelsIt)
{
    // Removes the scripted chooser so the real one opens.
    platform::FolderChooser::installForTests (nullptr);
    const auto before = processor->databasePath;

    struct Case { const char* what; juce::Button& button; bool clickTheField; };

    // CREATE NEW puts the caret in the name field from the start; the open chooser's field must be
    // clicked first.
    for (auto& c : { Case { "CREATE NEW", prefs().createNewButton, false },
                     Case { "a database to open", prefs().databaseSelectButton, true } })
    {
        SCOPED_TRACE (c.what);
        click (c.button);
        pumpUntil ([&] { return ChooserOnScreen (*editor).shown(); }, 8000);
        ChooserOnScreen shown (*editor);
        ASSERT_TRUE (shown.shown()) << "no chooser inside the editor";

        // Gives focus to each text editor directly inside the browser, standing in for a click on
        // the name field.
        if (c.clickTheField)
            for (auto* child : shown.browser->getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                    field->grabKeyboardFocus();

        // The focused component must be a text editor inside the browser, so the Escape goes to
        // the name field.
        auto* name = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE (name, nullptr) << "the name field does not have the caret";
        ASSERT_TRUE (shown.browser->isParentOf (name));

        // Sent through the editor's peer, as a key press from the window system would arrive.
        editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpUntil ([&] { return shown.panel == nullptr; }, 5000);

        EXPECT_EQ (shown.panel, nullptr) << "the chooser stayed";
        EXPECT_EQ (processor->databasePath, before);
        // Cancelling leaves the database and the Preferences window in place.
        EXPECT_NE (processor->preferencesWindow, nullptr);
    }
}

TEST_F (Preferences, Screenshot)
{
    editor->setSize (1100, 700);
    // Lets the resized editor lay out and repaint before the capture.
    pump (200);

    auto shot = writeScreenshot (*editor, "preferences.png");
    ASSERT_TRUE (shot.isValid());

    // The frame, and the close button's band below the settings' band.
    const auto window = prefs().getBoundsInParent();
    // A pixel on the left edge, 100 rows down, must be bright enough to be the frame.
    const auto frame = shot.getPixelAt (window.getX(), window.getY() + 100);
    EXPECT_GT (frame.getBrightness(), 0.3f);
    // At x+250, the centre of the 500-wide window, the row at 207 must be brighter than the row at
    // 202, so the close button's band starts between them.
    const auto gap = shot.getPixelAt (window.getX() + 250, window.getY() + 202);
    const auto band = shot.getPixelAt (window.getX() + 250, window.getY() + 207);
    EXPECT_GT (band.getBrightness(), gap.getBrightness());
}
