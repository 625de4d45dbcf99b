/*
 * Tests how the processor names, checks and records its catalogue file, and how setting values
 * reach disk. Most tests build a ReadyCatalogue, make a processor from it, call one processor
 * method, then compare the processor's databasePath and databaseReady with the "databasepath"
 * value read back from the settings home. A refused catalogue must leave all three as they were.
 * The last test drives SettingsStore on its own inside a scoped settings home.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "platform/SettingsStore.h"

using namespace testsupport;

TEST (Settings, NewCatalogueNamesEndInDotDb)
{
    struct Case { const char* chosen; const char* stored; };
    // Only the last extension is replaced: "archive.tar.gz" keeps ".tar" and gets ".db". An
    // upper-case ".DB" becomes ".db". The dot in the folder "my.files" does not count as an
    // extension, so ".db" is appended.
    const Case cases[] = {
        { "/data/Sounds.DB", "/data/Sounds.db" },
        { "/data/catalogue", "/data/catalogue.db" },
        { "/my.files/catalogue", "/my.files/catalogue.db" },
        { "/data/catalogue.db", "/data/catalogue.db" },
        { "/data/archive.tar.gz", "/data/archive.tar.db" },
    };

    for (auto& c : cases)
        EXPECT_EQ (SablecordAudioProcessor::databasePathForNewFile (c.chosen), c.stored) << c.chosen;
}

TEST (Settings, CreatingANewCatalogueMakesItReadyAndStoresItsPath)
{
    ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    auto chosen = catalogue.settings.home.file ("Sounds.DB");

    EXPECT_TRUE (p->createDatabaseAt (chosen.getFullPathName()));
    // The catalogue is created under the normalised name "Sounds.db", not the chosen "Sounds.DB".
    auto created = catalogue.settings.home.file ("Sounds.db");
    EXPECT_EQ (p->databasePath, created.getFullPathName());
    EXPECT_TRUE (p->databaseReady);
    EXPECT_EQ (catalogue.settings.value ("databasepath"), created.getFullPathName());
    // A freshly created catalogue passes the check with the value 1.
    EXPECT_EQ (p->checkDatabase(), 1);
}

TEST (Settings, ANewCatalogueThatFailsItsCheckIsNotTaken)
{
    ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    auto previous = p->databasePath;

    auto text = catalogue.settings.home.file ("notes.db");
    text.replaceWithText ("plain words, not a database, long enough to be no SQLite header\n");

    // The file is not empty, so it is not overwritten. It fails the check, and false is returned.
    EXPECT_FALSE (p->createDatabaseAt (text.getFullPathName()));
    EXPECT_EQ (p->databasePath, previous);
    EXPECT_TRUE (p->databaseReady); // the catalogue in use stays in use
    EXPECT_EQ (catalogue.settings.value ("databasepath"), previous);
}

TEST (Settings, OpeningAnExistingCatalogue)
{
    ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    auto previous = p->databasePath;
    auto& home = catalogue.settings.home;

    auto other = home.file ("other.db");
    createCatalogue (other);
    auto incomplete = home.file ("incomplete.db");
    createCatalogue (incomplete);
    // A catalogue missing one table must be refused, just like a file that is not a database.
    runSql (incomplete, "DROP TABLE exteTable");
    auto text = home.file ("text.db");
    text.replaceWithText ("plain words, not a database, long enough to be no SQLite header\n");

    // Refused files keep the previous catalogue.
    for (auto& refused : { incomplete, text })
    {
        // useExistingDatabase returns true when the file is refused and false when it is taken,
        // the opposite sense of createDatabaseAt.
        EXPECT_TRUE (p->useExistingDatabase (refused.getFullPathName())) << refused.getFileName();
        EXPECT_EQ (p->databasePath, previous);
        EXPECT_TRUE (p->databaseReady);
    }

    EXPECT_FALSE (p->useExistingDatabase (other.getFullPathName()));
    EXPECT_EQ (p->databasePath, other.getFullPathName());
    EXPECT_TRUE (p->databaseReady);
    EXPECT_EQ (catalogue.settings.value ("databasepath"), other.getFullPathName());
}

TEST (Settings, WritersReplaceTheirValues)
{
    ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();

    // Passing true stores "0". Passing false stores the current time in milliseconds, which is
    // also kept in libraryLastSearch.
    p->saveLibraryLastSearchSetting (true);
    EXPECT_EQ (catalogue.settings.value ("liblastsearch"), "0");

    auto before = juce::Time::currentTimeMillis();
    p->saveLibraryLastSearchSetting (false);
    auto stored = catalogue.settings.value ("liblastsearch");
    EXPECT_TRUE (stored.containsOnly ("0123456789"));
    EXPECT_GE (stored.getLargeIntValue(), before);
    EXPECT_EQ (stored, p->libraryLastSearch);

    p->newFilesDialog = "0";
    p->saveNewFilesDialogSetting();
    EXPECT_EQ (catalogue.settings.value ("newfilesdialog"), "0");
}

TEST (Settings, StoreHoldsUtf8TextWithoutTerminator)
{
    ScopedSettingsHome home;
    platform::SettingsStore store;
    ASSERT_TRUE (store.create());

    const juce::String path (juce::CharPointer_UTF8 ("/m\xc3\xbasica/\xd0\x97\xd0\xb2\xd1\x83\xd0\xba.db"));
    EXPECT_TRUE (store.write ("databasepath", path));
    // Each key is its own file holding just the UTF-8 bytes, so its size equals the byte count,
    // with nothing added after the text.
    EXPECT_EQ (home.settingsFolder().getChildFile ("databasepath").getSize(), (juce::int64) path.getNumBytesAsUTF8());
    EXPECT_EQ (store.read ("databasepath"), path);
    // A key that was never written reads back as no value, rather than as an empty string.
    EXPECT_FALSE (store.read ("nothing").has_value());

    // No temporary files are left next to the values.
    EXPECT_EQ (home.settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counting both with and without hidden files gives 1, so only the one value file exists.
    EXPECT_EQ (home.settingsFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}
