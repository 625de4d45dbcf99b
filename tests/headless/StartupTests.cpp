// Start-up with no display: an instance without a usable catalogue starts without one, still
// offers its editor (which asks for one when it is on screen), and never waits.

#include <gtest/gtest.h>
#include <vector>
#include "support/TestSupport.h"
#include "core/Alerts.h"
#include "core/PluginProcessor.h"

using namespace testsupport;

// With an empty settings home, the processor writes newfilesdialog as "1" and the other three
// settings as empty text. It starts without a catalogue but still has an editor, and the empty
// library folder reads as "<not selected>".
TEST (HeadlessStartup, FirstStartWritesTheFourDefaults)
{
    ScopedSettingsHome settings;
    SablecordAudioProcessor processor;

    EXPECT_FALSE (processor.databaseReady);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (settings.value ("newfilesdialog"), "1");
    for (auto* name : { "databasepath", "libraryfolder", "liblastsearch" })
    {
        EXPECT_TRUE (settings.hasValue (name)) << name;
        EXPECT_EQ (settings.value (name), "") << name;
    }

    EXPECT_EQ (processor.newFilesDialog, "1");
    EXPECT_EQ (processor.libraryFolder, "<not selected>");
    EXPECT_EQ (processor.libraryLastSearch, "");
}

TEST (HeadlessStartup, StoredValuesAreReadByTheirRules)
{
    struct Case { const char* stored; const char* expected; };
    // Only the exact text "1" turns the dialog on. "0", "yes", empty text and "1" with a trailing
    // newline all read as "0".
    const Case dialogCases[] = { { "1", "1" }, { "0", "0" }, { "yes", "0" }, { "", "0" }, { "1\n", "0" } };

    for (auto& c : dialogCases)
    {
        ScopedSettingsHome settings;
        settings.setValue ("newfilesdialog", c.stored);
        SablecordAudioProcessor processor;
        EXPECT_EQ (processor.newFilesDialog, c.expected) << "'" << c.stored << "'";
        EXPECT_EQ (settings.value ("newfilesdialog"), c.stored); // the store keeps what it had
    }
}

// The library folder is taken only when it is an existing folder given by an absolute path.
// Otherwise it reads as "<not selected>", while the stored text stays. The last search value is
// returned as stored.
TEST (HeadlessStartup, LibraryFolderMustBeAnExistingFolder)
{
    ScopedSettingsHome settings;
    auto library = settings.home.file ("Library");
    library.createDirectory();

    settings.setValue ("libraryfolder", library.getFullPathName());
    settings.setValue ("liblastsearch", "1700000000123");
    {
        SablecordAudioProcessor processor;
        EXPECT_EQ (processor.libraryFolder, library.getFullPathName());
        EXPECT_EQ (processor.libraryLastSearch, "1700000000123");
    }

    // Once the folder is deleted, the same stored path no longer counts, but the setting is not
    // rewritten.
    library.deleteRecursively();
    {
        SablecordAudioProcessor processor;
        EXPECT_EQ (processor.libraryFolder, "<not selected>");
        EXPECT_EQ (settings.value ("libraryfolder"), library.getFullPathName());
    }

    settings.setValue ("libraryfolder", "relative/folder");
    SablecordAudioProcessor processor;
    EXPECT_EQ (processor.libraryFolder, "<not selected>");
}

TEST (HeadlessStartup, OnlyAnAbsolutePathToAValidCatalogueMakesADatabaseReady)
{
    ScopedSettingsHome settings;
    auto valid = settings.home.file ("good.db");
    // Two catalogues are created, and the second loses favoritesTable. A catalogue missing that
    // table is not ready, and neither is a text file with a .db name.
    createCatalogue (valid);
    auto invalid = settings.home.file ("bad.db");
    createCatalogue (invalid);
    runSql (invalid, "DROP TABLE favoritesTable");
    auto text = settings.home.file ("notes.db");
    text.replaceWithText ("not a database at all, only some words in a text file\n");

    struct Case { juce::String stored; bool ready; };
    const Case cases[] = {
        { valid.getFullPathName(), true },
        { "good.db", false },                                         // relative
        { settings.home.file ("deleted.db").getFullPathName(), false },
        { invalid.getFullPathName(), false },
        { text.getFullPathName(), false },
        { "", false },
    };

    // In every case databasePath and the stored setting keep the exact text, and the editor is
    // offered whether or not the catalogue is ready.
    for (auto& c : cases)
    {
        settings.setValue ("databasepath", c.stored);
        SablecordAudioProcessor processor;
        EXPECT_EQ (processor.databaseReady, c.ready) << c.stored;
        EXPECT_TRUE (processor.hasEditor()) << c.stored;
        EXPECT_EQ (processor.databasePath, c.stored);
        EXPECT_EQ (settings.value ("databasepath"), c.stored); // left as it was
    }

    // Checking a missing path must not leave a file behind.
    EXPECT_FALSE (settings.home.file ("deleted.db").exists());
}

TEST (HeadlessStartup, OverlongValueCountsAsMissing)
{
    ScopedSettingsHome settings;
    settings.setValue ("newfilesdialog", "1");
    // 5000 characters count as missing. Unlike a deleted folder, the default empty text is written
    // over the stored value.
    settings.setValue ("libraryfolder", juce::String::repeatedString ("a", 5000));

    SablecordAudioProcessor processor;
    EXPECT_EQ (processor.libraryFolder, "<not selected>");
    EXPECT_EQ (settings.value ("libraryfolder"), ""); // the default is written over it
}

TEST (HeadlessStartup, ChoosersAreCancelledWithoutADisplay)
{
    ScopedSettingsHome settings;
    SablecordAudioProcessor processor;
    std::vector<bool> nothingTaken;
    // Without a display, each chooser calls back at once with true, in call order, and no
    // catalogue becomes ready.
    processor.openExistingDatabase ([&] (bool nothing) { nothingTaken.push_back (nothing); });
    processor.createNewDatabase ([&] (bool nothing) { nothingTaken.push_back (nothing); });
    EXPECT_EQ (nothingTaken, (std::vector<bool> { true, true }));
    EXPECT_FALSE (processor.databaseReady);
}

TEST (HeadlessStartup, AStateRestoredWithoutACatalogueIsWrittenBackUnchanged)
{
    // A project saved where a catalogue was in use, with a filter value chosen.
    juce::MemoryBlock saved;
    juce::String savedWith;
    {
        // The saved block comes from a processor with a ready catalogue and changed settings.
        // Those settings are a toggle child, a search, a root key and a left bar width.
        ReadyCatalogue catalogue;
        savedWith = catalogue.databaseFile().getFullPathName();
        auto source = catalogue.makeProcessor();
        source->toggleButtonsState->createNewChildElement ("type")->setAttribute ("A_900150983cd2", "abc");
        source->searchString = "kick";
        source->rootKey = 48;
        source->leftSizeBar = 260;
        source->getStateInformation (saved);
    }

    // Opened where no catalogue is ready: none set yet, or the one set is gone.
    struct Case { const char* name; juce::String storedPath; };
    const Case cases[] = { { "none set", "" }, { "a deleted one", "/nowhere/deleted.db" } };

    for (auto& c : cases)
    {
        ScopedSettingsHome settings;
        settings.setValue ("databasepath", c.storedPath);
        SablecordAudioProcessor processor;
        ASSERT_FALSE (processor.databaseReady) << c.name;

        juce::StringArray notices;
        // The watcher collects alert titles only while restoring. It is reset right after, because
        // notices goes out of scope at the end of each pass.
        Alerts::setWatcher ([&notices] (const juce::String& title, const juce::String&) { notices.add (title); });
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        Alerts::setWatcher ({});

        juce::MemoryBlock written;
        // The state written back must match the saved bytes exactly. stateDatabasePath keeps the
        // path saved with, even though no catalogue is ready here.
        processor.getStateInformation (written);
        EXPECT_TRUE (written == saved) << c.name << "\n" << written.toString() << "\n" << saved.toString();
        EXPECT_EQ (processor.stateDatabasePath, savedWith) << c.name;
        ASSERT_EQ (processor.toggleButtonsState->getNumChildElements(), 1) << c.name;
        EXPECT_EQ (processor.toggleButtonsState->getChildElement (0)->getStringAttribute ("A_900150983cd2"), "abc") << c.name;
        // Nothing to tell before a catalogue is chosen.
        EXPECT_TRUE (notices.isEmpty()) << c.name << ": " << notices.joinIntoString (" | ");
    }
}
