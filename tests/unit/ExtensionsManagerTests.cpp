/*
 * Tests the extensions manager window against a real catalogue database. The fixture builds on
 * CatalogueWindow: it stores two user extension sets and five catalogued files, opens the editor,
 * and records every alert title. Each test opens the manager over the editor and drives it by
 * calling button handlers and typing into table cells. It then checks the rows in exteTable and
 * mainTable, the processor's rebuilt audio wildcard and its wildcardChanged flag. Some helpers
 * return only once a dialog or question is up, so a test can answer it, cancel it or close the
 * editor in between. The last tests hold the database with a second writer, so a delete or rename
 * job is still waiting when the editor or the whole instance goes.
 */
#include "catalogue/SqlDatabase.h"
#include "core/Alerts.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/FileBrowser.h"
#include "support/CatalogueWindow.h"
#include "support/ReturnsAtOnce.h"

#include <thread>

using namespace testsupport;
using Cells = FileFilterTableClass;

namespace
{
    // The seed set and two user sets, as the enabled sets give the shared pattern.
    const juce::String seedPattern { "*.mp3;*.wav;*.ogg;*.flac;*.aif" };
    // The wildcard built from the three enabled sets in id order: the seed set, then Drums, then
    // Docs. Tests append one ";*.ext" per added extension, as in ";*.spr" for the Spare set.
    const juce::String startPattern { seedPattern + ";*.drm;*.kit;*.txt;*.pdf" };

    // Fixture shared by every test here. The sets, files and window made in SetUp are what each
    // test's expected rows and wildcards are written against.
    struct ExtensionsManager : CatalogueWindow
    {
        void SetUp() override
        {
            CatalogueWindow::SetUp();

            // When the base skips the test nothing is stored or opened, so no test body sees a
            // half-built catalogue.
            if (IsSkipped())
                return;

            // The seed set already holds the first id, so the manager's rows are seed, Drums and
            // Docs, at rows 0, 1 and 2.
            addSet ("Drums", "drm,kit");  // id 2
            addSet ("Docs", "txt,pdf");   // id 3
            addFile ("Kick");             // id 1
            // Each file's type is its set's name, which is how deletes and renames find the rows.
            // five.drm comes after notes.txt, so removing exactly ids 2, 3 and 5 shows the delete
            // picks rows by type, not by a range of ids.
            addRow ("one", folder.file ("one.drm"), "Drums");   // id 2
            addRow ("two", folder.file ("two.KIT"), "Drums");   // id 3: "kit" in other letter case
            addRow ("notes", folder.file ("notes.txt"), "Docs"); // id 4
            addRow ("five", folder.file ("five.drm"), "Drums"); // id 5
            // Opened only after every insert, so the editor and its first wildcard start from the
            // full catalogue.
            open();

            // Keeps the title of every alert; TheAddDialogAddsOrRefusesWhatWasTyped checks that
            // only the catalogue's own refusal raised one.
            Alerts::setWatcher ([this] (const juce::String& title, const juce::String&) { alerts.add (title); });
        }

        void TearDown() override
        {
            CatalogueWindow::TearDown();
            // The watcher captures this fixture, so it is cleared before the fixture goes;
            // dismissAlerts then closes any alert still on screen.
            Alerts::setWatcher ({});
            dismissAlerts();
            // The manager's table set this for the whole process; later tests expect the default.
            juce::Font::setDefaultMinimumHorizontalScaleFactor (defaultMinimumScale);
        }

        // Read when the fixture is built, before SetUp opens any manager, so TearDown can put the
        // process-wide value back.
        const float defaultMinimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();

        void addSet (const juce::String& name, const juce::String& list)
        {
            // Inserts an enabled user set straight into the database and lets it assign the next
            // id. Name and list are spliced into the SQL between quotes, so they must not
            // themselves hold a single quote.
            ASSERT_TRUE (runSql (catalogue.databaseFile(), "INSERT INTO exteTable (name,ext_array,type,enabled) VALUES ('"
                                                               + name + "','" + list + "','user','1')"));
        }

        void addRow (const juce::String& name, const juce::File& file, const juce::String& type)
        {
            // Values go in the order insertCatalogueRow takes them; only the path and the type
            // matter to these tests.
            ASSERT_TRUE (insertCatalogueRow (catalogue.databaseFile(),
                                             { name, file.getFullPathName(), "10", type, "2024-05-01 10:00:00", "", "", "", "", "" }));
        }

        FileFilterTableClass& openManager()
        {
            // The file browser takes a changed wildcard at its next tick and lowers the flag;
            // these tests look at the flag itself (the browser's side has its own tests).
            EXPECT_TRUE (testsupport::holdBrowserRescans (*editor)) << "the editor's file browser";

            // Pumps after opening, so the table has made its cell components before any test looks
            // them up.
            openVeiledDialog (*processor, processor->extensionsManagerWindow, "Extensions Manager");
            pump (50);
            return processor->extensionsManagerWindow->fileFilterTable;
        }

        // Looks the window up through the processor on each call, so callers check
        // extensionsManagerWindow first wherever the editor may already be closed.
        FileFilterTableClass& window() { return processor->extensionsManagerWindow->fileFilterTable; }

        juce::Array<juce::TextEditor*> dialogFields()
        {
            juce::Array<juce::TextEditor*> fields;

            // Empty when the window is gone or has no dialog panel. Otherwise the fields come in
            // child order: the name field, then the list field.
            if (auto* panel = processor->extensionsManagerWindow != nullptr ? window().dialogPanel.get() : nullptr)
                for (auto* child : panel->getChildren())
                    if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                        fields.add (field);

            return fields;
        }

        // The add dialog shows, its name field taking the keys.
        bool addDialogIsUp()
        {
            auto fields = dialogFields();
            // Exactly two fields, the panel shown in place of the table, and focus on the name
            // field itself; the false argument leaves children out of the focus check.
            return fields.size() == 2 && window().dialogPanel->isVisible() && ! window().table.isVisible()
                   && fields[0]->hasKeyboardFocus (false);
        }

        // "Add New Extension" as a click does: gives whether the dialog is up once the click
        // has returned.
        bool clickAddNew()
        {
            // Passes returnsWithItUp the click, the check made once the click has returned, and a
            // Cancel click that takes the dialog down again.
            return returnsWithItUp ([this] { window().buttonClicked (&window().addNewButton); },
                                    [this] { return addDialogIsUp(); },
                                    [this] { window().buttonClicked (window().dialogCancelButton.get()); });
        }

        // Opens the add dialog, types the two fields, lets the test look (a screenshot, a closed
        // editor), then clicks "Add" (1) or "Cancel" (0) if the window is still there.
        void addThroughDialog (const juce::String& name, const juce::String& list, int button,
                               std::function<void()> look = {})
        {
            // A failure here returns at once, so the two fields used below always exist.
            ASSERT_TRUE (clickAddNew());
            auto fields = dialogFields();
            fields[0]->setText (name, false);
            fields[1]->setText (list, false);

            if (look)
                look();

            // The look may have closed the editor, which takes the window with it, so a button is
            // clicked only while the window remains.
            if (processor->extensionsManagerWindow != nullptr)
                window().buttonClicked ((button == 1 ? window().dialogAddButton : window().dialogCancelButton).get());
        }

        // The delete question of the set in this row, up once the click on its cell has returned.
        bool clickDelete (int row)
        {
            // Row 0, the seed set, has no delete cell, so this returns false there.
            auto* cell = deleteCell (row);

            if (cell == nullptr)
                return false;

            // Stops the scripted answers from replying, so the question stays up for the check.
            // The way out clicks the box's second button, Cancel.
            answers->answerQuestions = false;
            return returnsWithItUp ([cell] { cell->buttonClicked (&cell->deleteButton); },
                                    [this] { return answers->questionUp(); },
                                    [this] { processor->messageBox->buttonClicked (&processor->messageBox->secondButton); });
        }

        Cells::EditableTextCustomComponent* textCell (int row, int column)
        {
            // getCellComponent takes the column id first, then the row. It gives null where the
            // cell is only painted, as on row 0, so the cast result doubles as the "is editable"
            // check.
            return dynamic_cast<Cells::EditableTextCustomComponent*> (window().table.getCellComponent (column, row));
        }

        Cells::ToggleButtonCustomComponent* deleteCell (int row)
        {
            // Column id 6 is the Delete column.
            return dynamic_cast<Cells::ToggleButtonCustomComponent*> (window().table.getCellComponent (6, row));
        }

        // Double click, type, Return.
        void typeInto (int row, int column, const juce::String& text)
        {
            // On failure the row and column are added to the message, so a case in a loop can be
            // told apart.
            ASSERT_TRUE (testsupport::typeAndReturn (textCell (row, column), *editor, text)) << row << "/" << column;
        }

        // The title of the notice on screen, which is then dismissed with its one button; empty
        // when none shows.
        juce::String takeNotice()
        {
            // The title is read before the box's only button dismisses it. A hidden box counts as
            // no notice.
            auto* box = processor->messageBox.get();

            if (box == nullptr || ! box->isVisible())
                return {};

            const auto title = box->titleText;
            box->buttonClicked (&box->firstButton);
            return title;
        }

        // The sets as stored: name|ext_array, by id.
        juce::StringArray storedSets() const
        {
            // Joined in SQL so that each set is one string, ready to compare with texts directly.
            return querySingleColumn (catalogue.databaseFile(), "SELECT name || '|' || ext_array FROM exteTable ORDER BY id");
        }

        juce::StringArray typesById() const
        {
            // Same shape for the catalogue: "id:type", by id, so a retype or delete shows as
            // exactly which rows changed.
            return querySingleColumn (catalogue.databaseFile(), "SELECT id || ':' || type FROM mainTable ORDER BY id");
        }

        // Lets the filter panel, the main table and then the manager's timer take the change.
        void waitForManager()
        {
            // Waits up to 3000 ms until both refresh flags are down and the manager's timer has
            // stopped, then runs 30 ms more of messages.
            pumpUntil ([this]
            {
                return ! processor->filtersNeedRefresh && ! processor->tableNeedsRefresh && ! window().isTimerRunning();
            }, 3000);
            pump (30);
        }

        void saveShot (const juce::String& name)
        {
            ASSERT_TRUE (writeScreenshot (*editor, name).isValid());
        }

        // Alert titles in the order they were raised since SetUp.
        juce::StringArray alerts;
    };
}

TEST_F (ExtensionsManager, OpensOverTheVeilWithTheSeedSetProtected)
{
    // The window fills the editor while the manager sits centred in it at 360 by 400. The numbers
    // below pin the table, the two buttons and the three columns.
    auto& manager = openManager();

    EXPECT_EQ (manager.getParentComponent(), processor->extensionsManagerWindow.get());
    EXPECT_EQ (processor->extensionsManagerWindow->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (manager.getBounds(), editor->getLocalBounds().withSizeKeepingCentre (360, 400));
    EXPECT_EQ (manager.table.getBounds(), juce::Rectangle<int> (5, 5, 350, 335));
    EXPECT_EQ (manager.addNewButton.getBounds(), juce::Rectangle<int> (17, 355, 150, 30));
    EXPECT_EQ (manager.closeButton.getBounds(), juce::Rectangle<int> (192, 355, 150, 30));
    EXPECT_EQ (manager.addNewButton.getButtonText(), "Add New Extension");
    EXPECT_EQ (manager.closeButton.getButtonText(), "Close");

    auto& header = manager.table.getHeader();
    // Three visible columns, although their ids run 2, 3 and 6.
    ASSERT_EQ (header.getNumColumns (true), 3);
    EXPECT_EQ (header.getColumnName (2), "Name");
    EXPECT_EQ (header.getColumnName (3), "Set of extensions");
    EXPECT_EQ (header.getColumnName (6), "Delete");
    EXPECT_EQ (header.getColumnWidth (2), 120);
    EXPECT_EQ (header.getColumnWidth (3), 175);
    EXPECT_EQ (header.getColumnWidth (6), 45);

    // The seed set is painted only; the others edit and delete.
    EXPECT_EQ (manager.getNumRows(), 3);
    // Null here means the seed set has no editable cell and no delete button.
    EXPECT_EQ (textCell (0, 2), nullptr);
    EXPECT_EQ (textCell (0, 3), nullptr);
    EXPECT_EQ (deleteCell (0), nullptr);

    auto* name = textCell (1, 2);
    auto* list = textCell (1, 3);
    auto* remove = deleteCell (1);
    ASSERT_NE (name, nullptr);
    ASSERT_NE (list, nullptr);
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (name->getText(), "Drums");
    EXPECT_EQ (name->getTooltip(), "Name: Drums");
    EXPECT_EQ (list->getText(), "drm,kit");
    EXPECT_EQ (list->getTooltip(), "Set of extensions: drm,kit");
    EXPECT_EQ (remove->deleteButton.getButtonText(), "delete");
    EXPECT_EQ (remove->deleteButton.getTooltip(),
               "Deleting \"Drums\". All files with \"drm,kit\" extensions will be deleted from Database!");

    // A real click. Closing hides and disables the window rather than deleting it, since
    // extensionsManagerWindow is still read afterwards.
    manager.closeButton.triggerClick();
    pump (30);
    EXPECT_FALSE (processor->extensionsManagerWindow->isVisible());
    EXPECT_FALSE (processor->extensionsManagerWindow->isEnabled());
}

TEST_F (ExtensionsManager, RefusedListEditsChangeNothingAndLeaveTheWildcard)
{
    // A set without catalogued files, for the list that cleans to nothing.
    addSet ("Spare", "spr");
    // Built before the manager opens, so each case compares against the same pattern, which ends
    // in ";*.spr" for Spare.
    const auto pattern = processor->buildEnabledWildcard();
    ASSERT_EQ (pattern, startPattern + ";*.spr");
    // By id: seed set Audio, then Drums, Docs and Spare.
    const auto sets = texts ({ "Audio|mp3,wav,ogg,flac,aif", "Drums|drm,kit", "Docs|txt,pdf", "Spare|spr" });
    openManager();

    // row is the manager row typed into. stored is the list the cell must show again, and notice
    // is the expected title, empty for none.
    struct Case { int row; const char* typed; const char* stored; const char* notice; };
    const Case cases[] = {
        // "drm" is dropped while one.drm is catalogued.
        { 1, "kit", "drm,kit", "In Database, you have files with some extensions you trying to change" },
        // Another set's extension, in any letter case, at any place.
        { 1, "drm,kit,WAV", "drm,kit", "Some extensions already exist" },
        { 1, "Pdf,drm,kit", "drm,kit", "Some extensions already exist" },
        { 3, "spr,KIT,x", "spr", "Some extensions already exist" },
        // Nothing left after the clean-up: the stored list returns silently.
        { 3, " ,, . ;", "spr", "" },
    };

    // Every case is refused, so each one starts from the same stored state.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeInto (c.row, 3, c.typed);

        EXPECT_EQ (takeNotice(), c.notice);
        EXPECT_EQ (storedSets(), sets);
        // A refused edit must not touch the wildcard either.
        EXPECT_EQ (processor->audioWildcard, pattern);
        ASSERT_NE (textCell (c.row, 3), nullptr);
        EXPECT_EQ (textCell (c.row, 3)->getText(), c.stored);
    }
}

TEST_F (ExtensionsManager, AListEditIsStoredCleanedWhenOnlyOtherLetterCaseIsCatalogued)
{
    openManager();
    // Lowered by hand, so the check below sees only what this edit raises.
    processor->wildcardChanged = false;
    // The SafePointer goes null if the refresh remakes the cell; the check below allows for that.
    juce::Component::SafePointer<juce::Label> edited (textCell (1, 3));

    // two.KIT is catalogued, but "kit" in this letter case is not.
    typeInto (1, 3, " drm, ,loop. ");

    EXPECT_EQ (takeNotice(), "");
    // Traced clean-up of " drm, ,loop. ": spaces around entries go, the empty entry between the
    // commas is dropped, and "loop." loses its dot, giving "drm,loop".
    EXPECT_EQ (storedSets(), texts ({ "Audio|mp3,wav,ogg,flac,aif", "Drums|drm,loop", "Docs|txt,pdf" }));
    // Drums' part of the pattern becomes ";*.drm;*.loop" in place; set order is kept.
    EXPECT_EQ (processor->audioWildcard, seedPattern + ";*.drm;*.loop;*.txt;*.pdf");
    EXPECT_TRUE (processor->wildcardChanged);
    // Catalogued files keep their type.
    EXPECT_EQ (typesById(), texts ({ "1:Audio WAV file", "2:Drums", "3:Drums", "4:Docs", "5:Drums" }));
    // The edited cell shows the stored list; its tooltip gets the caption back when it is made
    // again (on a busy machine the manager's refresh may already have done so).
    ASSERT_NE (textCell (1, 3), nullptr);
    EXPECT_EQ (textCell (1, 3)->getText(), "drm,loop");

    // Checked only if the old cell survived; until it is made again its tooltip holds the bare
    // list.
    if (edited != nullptr)
    {
        EXPECT_EQ (edited->getTooltip(), "drm,loop");
    }

    // Once the manager's refresh has run, the cell is made again with the captioned tooltip.
    waitForManager();
    ASSERT_NE (textCell (1, 3), nullptr);
    EXPECT_EQ (textCell (1, 3)->getText(), "drm,loop");
    EXPECT_EQ (textCell (1, 3)->getTooltip(), "Set of extensions: drm,loop");
}

TEST_F (ExtensionsManager, RenamesRetypeTheFilesAndTakenOrReaderNamesAreRefused)
{
    openManager();

    struct Case { const char* typed; const char* notice; };
    // "audio" and a name of only spaces are refused without a notice. The rest are refused as
    // taken names: another set's name, or a type the readers write, in any letter case.
    const Case cases[] = {
        { "DOCS", "Name \"DOCS\" already exists" },
        { "audio", "" },
        { "   ", "" },
        // The types the readers write: deleting such a set would take every file of that format.
        { "audio wav FILE", "Name \"audio wav FILE\" already exists" },
        { "Audio MP3 File", "Name \"Audio MP3 File\" already exists" },
        { "AUDIO UNKNOWN FORMAT", "Name \"AUDIO UNKNOWN FORMAT\" already exists" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeInto (1, 2, c.typed);

        EXPECT_EQ (takeNotice(), c.notice);
        EXPECT_EQ (storedSets()[1], "Drums|drm,kit");
        ASSERT_NE (textCell (1, 2), nullptr);
        EXPECT_EQ (textCell (1, 2)->getText(), "Drums");
    }

    // No refused name started a rename job, so no "Renaming extension" overlay showed.
    EXPECT_FALSE (answers->overlayTitles.contains ("Renaming extension"));
    EXPECT_EQ (processor->audioWildcard, startPattern);

    // The surrounding spaces are trimmed, so the set is stored as "Beats".
    typeInto (1, 2, "  Beats ");
    // The rename runs as a job behind an overlay; settle waits for it before anything is read.
    answers->settle();
    EXPECT_EQ (takeNotice(), "");
    EXPECT_TRUE (answers->overlayTitles.contains ("Renaming extension"));
    EXPECT_EQ (storedSets(), texts ({ "Audio|mp3,wav,ogg,flac,aif", "Beats|drm,kit", "Docs|txt,pdf" }));
    // Files 2, 3 and 5 take the new type; files 1 and 4 keep theirs.
    EXPECT_EQ (typesById(), texts ({ "1:Audio WAV file", "2:Beats", "3:Beats", "4:Docs", "5:Beats" }));

    waitForManager();
    ASSERT_NE (textCell (1, 2), nullptr);
    EXPECT_EQ (textCell (1, 2)->getText(), "Beats");
    // The delete cell keeps its own copy of the set name, which the refresh brings up to date.
    EXPECT_EQ (deleteCell (1)->setName, "Beats");

    // Letter case alone is a rename too.
    typeInto (1, 2, "BEATS");
    answers->settle();
    EXPECT_EQ (takeNotice(), "");
    EXPECT_EQ (storedSets()[1], "BEATS|drm,kit");
    EXPECT_EQ (typesById(), texts ({ "1:Audio WAV file", "2:BEATS", "3:BEATS", "4:Docs", "5:BEATS" }));
}

TEST_F (ExtensionsManager, DeletingASetAfterConfirmRemovesExactlyItsFiles)
{
    auto& manager = openManager();
    ASSERT_NE (deleteCell (1), nullptr);

    // Cancelled: nothing changes.
    answers->answers = { 2 };
    deleteCell (1)->buttonClicked (&deleteCell (1)->deleteButton);
    answers->settle();
    // Exactly one question was asked; its title, message and buttons are checked below.
    ASSERT_EQ (answers->asked.size(), 1u);
    EXPECT_EQ (answers->asked[0].title, "Deleting \"Drums\"");
    EXPECT_EQ (answers->asked[0].message, "All files with \"drm,kit\" extensions will be deleted from Database!");
    EXPECT_EQ (answers->asked[0].buttons, texts ({ "Confirm", "Cancel" }));
    EXPECT_EQ (storedSets().size(), 3);
    EXPECT_EQ (processor->audioWildcard, startPattern);

    // Lowered after the cancelled attempt, so the flag can only come from the confirmed delete.
    processor->wildcardChanged = false;
    answers->answers = { 1 };
    deleteCell (1)->buttonClicked (&deleteCell (1)->deleteButton);
    answers->settle();

    EXPECT_TRUE (answers->overlayTitles.contains ("Deleting extension"));
    EXPECT_EQ (storedSets(), texts ({ "Audio|mp3,wav,ogg,flac,aif", "Docs|txt,pdf" }));
    // The Drums files, ids 2, 3 and 5, are gone; 1 and 4 stay.
    EXPECT_EQ (typesById(), texts ({ "1:Audio WAV file", "4:Docs" }));
    EXPECT_EQ (processor->audioWildcard, seedPattern + ";*.txt;*.pdf");
    EXPECT_TRUE (processor->wildcardChanged);

    waitForManager();
    EXPECT_EQ (manager.getNumRows(), 2);
    ASSERT_NE (textCell (1, 2), nullptr);
    EXPECT_EQ (textCell (1, 2)->getText(), "Docs");
    // The main table shows only the ids left in the catalogue.
    EXPECT_EQ (shownIds(), texts ({ "1", "4" }));
}

TEST_F (ExtensionsManager, TheAddDialogAddsOrRefusesWhatWasTyped)
{
    auto& manager = openManager();

    struct Case
    {
        const char* name;
        const char* list;
        int button;
        const char* notice;
    };

    // button 1 clicks Add and 0 clicks Cancel. A cancelled case must leave everything as it was
    // and raise no notice.
    const Case refused[] = {
        { "Synth", "syn", 0, "" },
        { "", "syn", 1, "Incorrect name" },
        { "audio", "syn", 1, "Incorrect name" },
        { "AUDIO", "syn", 1, "Not added! Name \"AUDIO\" already exists" },
        { "Audio FLAC File", "syn", 1, "Not added! Name \"Audio FLAC File\" already exists" },
        // A seed set extension first, in the middle, last, in any letter case.
        { "Synth", "MP3,syn", 1, "Not added! Some extensions already exist" },
        { "Synth", "syn,Ogg,xx", 1, "Not added! Some extensions already exist" },
        { "Synth", "syn,AIF", 1, "Not added! Some extensions already exist" },
        // Both refusals in one title.
        { "drums", "kit", 1, "Not added! Name \"drums\" already exists\n\nNot added! Some extensions already exist" },
        // Passes the window's checks; the catalogue refuses it with its own notice.
        { "Synth", " , ", 1, "Incorrect extensions array" },
    };

    for (auto& c : refused)
    {
        SCOPED_TRACE (juce::String (c.name) + " / " + c.list);
        // The name goes in before the list, the same order as the dialog's fields.
        addThroughDialog (c.name, c.list, c.button);

        EXPECT_EQ (takeNotice(), c.notice);
        EXPECT_EQ (storedSets().size(), 3);
        EXPECT_EQ (processor->audioWildcard, startPattern);
        // Closed again: the table and the window's buttons are back.
        EXPECT_FALSE (manager.dialogPanel->isVisible());
        EXPECT_TRUE (manager.table.isVisible());
        EXPECT_TRUE (manager.addNewButton.isVisible());
        EXPECT_TRUE (manager.closeButton.isVisible());
        // Clears any alert this case left up, so the next case starts with none.
        dismissAlerts();
    }

    // Only the catalogue's refusal raised an alert; the window's own refusals showed only in its
    // message box.
    EXPECT_EQ (alerts, texts ({ "Incorrect extensions array" }));

    processor->wildcardChanged = false;
    // Traced: " Synth " is stored as "Synth", and "syn, SYX" as "syn,SYX". The space goes, the
    // letter case stays.
    addThroughDialog (" Synth ", "syn, SYX", 1);

    EXPECT_EQ (takeNotice(), "");
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(),
                                  "SELECT name || '|' || ext_array || '|' || type || '|' || enabled FROM exteTable WHERE id > 3"),
               texts ({ "Synth|syn,SYX|user|1" }));
    // Each new extension adds ";*.ext" at the end, with its letter case kept.
    EXPECT_EQ (processor->audioWildcard, startPattern + ";*.syn;*.SYX");
    EXPECT_TRUE (processor->wildcardChanged);

    waitForManager();
    // The new set is the fourth row, row 3.
    EXPECT_EQ (manager.getNumRows(), 4);
    ASSERT_NE (textCell (3, 2), nullptr);
    EXPECT_EQ (textCell (3, 2)->getText(), "Synth");
}

TEST_F (ExtensionsManager, TheAddDialogLaysItsControlsOutOverTheUpperWindow)
{
    auto& manager = openManager();
    bool checked = false;

    addThroughDialog ("Synth", "syn", 0, [&]
    {
        auto* panel = manager.dialogPanel.get();
        // The panel's bounds are relative to the manager; the table and both window buttons are
        // hidden while it shows.
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (50, 0, 260, 300));
        EXPECT_FALSE (manager.table.isVisible());
        EXPECT_FALSE (manager.addNewButton.isVisible());
        EXPECT_FALSE (manager.closeButton.isVisible());

        juce::StringArray controls;

        // Each child is listed as its text and bounds. The two text fields are neither labels nor
        // buttons, so their entries start with the space after an empty text.
        for (auto* child : panel->getChildren())
        {
            juce::String text;

            if (auto* label = dynamic_cast<juce::Label*> (child))
                text = label->getText();
            else if (auto* button = dynamic_cast<juce::Button*> (child))
                text = button->getButtonText();

            controls.add (text + " " + child->getBounds().toString());
        }

        EXPECT_EQ (controls, texts ({ " Adding New Extensions 55 30 200 20", "Extension name 30 60 200 20", " 30 80 200 20",
                                      "Set of extensions (separate with: , ) 30 110 215 20", " 30 130 200 20",
                                      "Add 20 255 100 30", "Cancel 140 255 100 30" }));
        // Set last, so the test fails if the look never ran.
        checked = true;
    });

    EXPECT_TRUE (checked);
}

TEST_F (ExtensionsManager, TheAddDialogIsUpWhenItsButtonReturnsAndEachWayOutEndsIt)
{
    enum class Way { add, cancel, closeEditor };

    struct Case
    {
        const char* name;
        const char* list;
        Way way;
        bool added;
    } cases[] = {
        { "Synth", "syn", Way::add, true },
        { "Loops", "lop", Way::cancel, false },
        { "Kits", "kt", Way::closeEditor, false },
    };

    // Grows only with added sets. Every case opens the manager again on the same instance, so sets
    // added earlier stay in the pattern.
    auto pattern = startPattern;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& manager = openManager();

        // The click returns with the form up, its name field taking the keys, and nothing asked.
        ASSERT_TRUE (clickAddNew());
        // The click itself asks nothing; only the form comes up.
        EXPECT_TRUE (answers->quiet());
        dialogFields()[0]->setText (c.name, false);
        dialogFields()[1]->setText (c.list, false);

        if (c.way == Way::closeEditor)
        {
            // A SafePointer, so the check below can see the form deleted along with the editor.
            juce::Component::SafePointer<juce::Component> form (manager.dialogPanel.get());
            // The scripted answers are reset before the editor, then the editor goes and takes the
            // window and its form with it.
            answers.reset();
            editor.reset();
            EXPECT_EQ (form, nullptr);
            EXPECT_EQ (processor->extensionsManagerWindow, nullptr);
        }
        else
        {
            manager.buttonClicked ((c.way == Way::add ? manager.dialogAddButton : manager.dialogCancelButton).get());
            EXPECT_FALSE (manager.dialogPanel->isVisible());
            EXPECT_TRUE (manager.table.isVisible());
        }

        // Lets pending messages run before the database and wildcard are read.
        pump (100);
        EXPECT_EQ (storedSets().contains (juce::String (c.name) + "|" + c.list), c.added);
        // Each list here is one extension, so it adds exactly one ";*.ext" part.
        if (c.added)
            pattern << ";*." << c.list;

        EXPECT_EQ (processor->audioWildcard, pattern);
    }
}

TEST_F (ExtensionsManager, TheDeleteQuestionIsUpWhenItsClickReturnsAndOnlyConfirmDeletes)
{
    enum class Way { confirm, cancel, closeEditor };

    struct Case
    {
        const char* name;
        Way way;
        juce::StringArray sets, types;
    } cases[] = {
        { "Drums", Way::cancel, texts ({ "Audio|mp3,wav,ogg,flac,aif", "Drums|drm,kit", "Docs|txt,pdf" }),
          texts ({ "1:Audio WAV file", "2:Drums", "3:Drums", "4:Docs", "5:Drums" }) },
        { "Drums", Way::closeEditor, texts ({ "Audio|mp3,wav,ogg,flac,aif", "Drums|drm,kit", "Docs|txt,pdf" }),
          texts ({ "1:Audio WAV file", "2:Drums", "3:Drums", "4:Docs", "5:Drums" }) },
        { "Drums", Way::confirm, texts ({ "Audio|mp3,wav,ogg,flac,aif", "Docs|txt,pdf" }),
          texts ({ "1:Audio WAV file", "4:Docs" }) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.way);

        // An earlier closeEditor case leaves no editor, so one is made, shown and given fresh
        // scripted answers before the manager opens.
        if (editor == nullptr)
        {
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            showOnDesktop (*editor);
            answers = std::make_unique<ScriptedAnswers> (*processor);
        }

        openManager();
        ASSERT_TRUE (clickDelete (1));
        EXPECT_EQ (processor->messageBox->titleText, "Deleting \"" + juce::String (c.name) + "\"");

        // Confirm is button 1 and Cancel button 2; 0 closes the editor while the question is up.
        answerOrCloseEditor (c.way == Way::confirm ? 1 : c.way == Way::cancel ? 2 : 0);

        EXPECT_EQ (storedSets(), c.sets);
        EXPECT_EQ (typesById(), c.types);
        // Only the confirmed delete drops Drums' part of the pattern.
        EXPECT_EQ (processor->audioWildcard, c.way == Way::confirm ? seedPattern + ";*.txt;*.pdf" : startPattern);
    }
}

TEST_F (ExtensionsManager, ClosingTheEditorDuringTheDeleteJobStillRebuildsTheWildcard)
{
    openManager();
    ASSERT_NE (deleteCell (1), nullptr);

    // Another writer holds the catalogue for a moment, so the job still runs when the host
    // closes the window.
    auto writer = std::make_shared<SqlConnection> (catalogue.databaseFile().getFullPathName());
    // BEGIN IMMEDIATE takes the database's write lock at once, so the delete job's write waits
    // until COMMIT.
    ASSERT_TRUE (writer->execute ("BEGIN IMMEDIATE"));

    answers->answers = { 1 };
    // Once the delete's overlay shows, the editor is closed 50 ms later and the lock is let go 50
    // ms after that. The job is therefore still waiting when the editor goes.
    answers->onOverlay = [this, writer] (const juce::String&)
    {
        // Both lambdas hold the shared connection, so it outlives the test body until the commit
        // has run.
        juce::Timer::callAfterDelay (50, [this, writer]
        {
            answers.reset();
            editor.reset();
            juce::Timer::callAfterDelay (50, [writer] { writer->execute ("COMMIT"); });
        });
    };

    deleteCell (1)->buttonClicked (&deleteCell (1)->deleteButton);
    // Waits up to 10 s until the editor is gone and no modal job is left.
    pumpUntil ([this] { return editor == nullptr && processor->modalJobsRunning.load() == 0; }, 10000);

    EXPECT_EQ (editor, nullptr);
    EXPECT_EQ (storedSets(), texts ({ "Audio|mp3,wav,ogg,flac,aif", "Docs|txt,pdf" }));
    EXPECT_EQ (typesById(), texts ({ "1:Audio WAV file", "4:Docs" }));
    EXPECT_EQ (processor->audioWildcard, seedPattern + ";*.txt;*.pdf");
    // With no editor left, the processor still flags its rows for reload.
    EXPECT_TRUE (processor->rowsNeedReload);
}

// The host closes the editor, or destroys the instance, while a job of the window waits for
// another writer: its write ends whole all the same, and nothing of the gone window is touched.
struct ClosingCase
{
    // Either "delete" or "rename"; anything else runs the rename path.
    const char* job;
    // True destroys the whole processor; false closes only the editor.
    bool destroyInstance;
};

// The same fixture, run once for each ClosingCase.
class ExtensionsManagerJob : public ExtensionsManager,
                             public ::testing::WithParamInterface<ClosingCase>
{
};

TEST_P (ExtensionsManagerJob, ClosingDuringAJobLetsItsWriteEndWhole)
{
    const auto param = GetParam();
    const bool deleting = juce::String (param.job) == "delete";
    openManager();

    auto writer = std::make_shared<SqlConnection> (catalogue.databaseFile().getFullPathName());
    ASSERT_TRUE (writer->execute ("BEGIN IMMEDIATE"));
    // COMMIT releases the lock. It is also the rename path's way out if the job never starts.
    auto letGo = [writer] { writer->execute ("COMMIT"); };
    auto jobRuns = [this] { return processor->modalJobsRunning.load() > 0; };

    if (deleting)
    {
        ASSERT_TRUE (clickDelete (1));
        auto* box = processor->messageBox.get();
        box->buttonClicked (&box->firstButton);
        // The first button confirms; waits up to 2 s for the job to start.
        pumpUntil (jobRuns, 2000);
    }
    else
    {
        // The rename's Return returns with the job still running.
        ASSERT_TRUE (returnsWithItUp ([this] { typeInto (1, 2, "Beats"); }, jobRuns, letGo));
    }

    // Both paths need the job still waiting on the lock at the moment of the close.
    ASSERT_TRUE (jobRuns());
    // Lowered here, so the check at the end shows that the job set it after the close.
    processor->rowsNeedReload = false;
    answers.reset();
    editor.reset();

    // The other writer lets go while the instance (if it goes) waits for the job.
    std::thread release ([letGo] { juce::Thread::sleep (300); letGo(); });

    // The release thread commits after 300 ms. Destroying the processor on this thread therefore
    // meets a job still waiting for the lock.
    if (param.destroyInstance)
        processor.reset();
    else
        pumpUntil ([this] { return processor->modalJobsRunning.load() == 0; }, 10000);

    // Joined before any read, so the lock is surely released and the job's write has landed.
    release.join();

    // Read from the database file, so these checks hold even when the instance is gone.
    if (deleting)
    {
        EXPECT_EQ (storedSets(), texts ({ "Audio|mp3,wav,ogg,flac,aif", "Docs|txt,pdf" }));
        EXPECT_EQ (typesById(), texts ({ "1:Audio WAV file", "4:Docs" }));
    }
    else
    {
        EXPECT_EQ (storedSets(), texts ({ "Audio|mp3,wav,ogg,flac,aif", "Beats|drm,kit", "Docs|txt,pdf" }));
        EXPECT_EQ (typesById(), texts ({ "1:Audio WAV file", "2:Beats", "3:Beats", "4:Docs", "5:Beats" }));
    }

    // The processor's fields exist only when the instance was kept.
    if (! param.destroyInstance)
    {
        EXPECT_TRUE (processor->runningJobs.empty());
        EXPECT_TRUE (processor->rowsNeedReload.load());
        // A rename leaves the extension lists alone, so only the delete changes the pattern.
        EXPECT_EQ (processor->audioWildcard, deleting ? seedPattern + ";*.txt;*.pdf" : startPattern);
    }
}

INSTANTIATE_TEST_SUITE_P (EditorOrInstance, ExtensionsManagerJob,
                          ::testing::Values (ClosingCase { "delete", false }, ClosingCase { "delete", true },
                                             ClosingCase { "rename", false }, ClosingCase { "rename", true }),
                          [] (const auto& testCase)
                          {
                              // Names each instance by job and close, as in "deleteEditorClosed"
                              // or "renameInstanceDestroyed".
                              return juce::String (testCase.param.job).toStdString()
                                     + (testCase.param.destroyInstance ? "InstanceDestroyed" : "EditorClosed");
                          });

TEST_F (ExtensionsManager, Screenshots)
{
    addSet ("Field recordings", "bwf,rf64,w64,caf");
    // The set was inserted behind the processor, so it reloads its sets before the manager opens
    // and lists four rows.
    processor->loadExtensionSets();
    auto& manager = openManager();
    pump (200);
    const auto shot = writeScreenshot (*editor, "extensions-manager.png");
    ASSERT_TRUE (shot.isValid());

    // The window's black ground inside its frame, below the table.
    const auto bounds = manager.getBoundsInParent();
    // Three pixels in from the window's lower-left corner must be opaque black.
    EXPECT_EQ (shot.getPixelAt (bounds.getX() + 3, bounds.getBottom() - 3).getARGB(), 0xff000000u);

    // Cancelled; the shot is taken inside the look, while the dialog is still up.
    addThroughDialog ("Synth presets", "syx, fxp, fxb", 0, [this] { pump (50); saveShot ("extensions-add-dialog.png"); });

    // Both refusals in one notice.
    addThroughDialog ("drums", "kit", 1);
    // Gives the refusal notice time to paint before the shot.
    pump (100);
    saveShot ("extensions-add-refused.png");
    EXPECT_EQ (takeNotice(), "Not added! Name \"drums\" already exists\n\nNot added! Some extensions already exist");
}
