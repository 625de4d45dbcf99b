#include "core/PluginProcessor.h"
#include "core/Alerts.h"
#include "platform/Display.h"
#include "platform/FolderChooser.h"
#include "platform/SettingsStore.h"
#include "platform/XdgFolders.h"

namespace
{
    const char* const dbPathValue = "databasepath";
    const char* const libraryFolderValue = "libraryfolder";
    const char* const lastSearchValue = "liblastsearch";
    const char* const newFilesDialogValue = "newfilesdialog";

    bool isAbsolutePath (const juce::String& path) { return path.startsWithChar ('/'); }

    // A value, or the default written in its place when it is missing.
    juce::String readOrWriteDefault (const platform::SettingsStore& store, const char* name, const juce::String& fallback)
    {
        if (auto value = store.read (name))
            return *value;

        store.write (name, fallback);
        return fallback;
    }

    bool writeSetting (const char* name, const juce::String& value)
    {
        platform::SettingsStore store;
        return store.create() && store.write (name, value);
    }
}

void SablecordAudioProcessor::readSettings()
{
    // On the first start every value is missing and gets its default below.
    platform::SettingsStore store;

    if (! store.exists())
        store.create();

    libraryFolder = readOrWriteDefault (store, libraryFolderValue, {});

    if (! juce::File::isAbsolutePath (libraryFolder) || ! juce::File (libraryFolder).isDirectory())
        libraryFolder = "<not selected>";

    libraryLastSearch = readOrWriteDefault (store, lastSearchValue, {});
    newFilesDialog = readOrWriteDefault (store, newFilesDialogValue, "1") == "1" ? "1" : "0";

    const auto storedPath = readOrWriteDefault (store, dbPathValue, {});
    setDatabasePath (storedPath);

    // Never let the check create a file at a path the user did not choose.
    databaseReady = isAbsolutePath (storedPath) && juce::File (storedPath).existsAsFile()
                     && checkDatabase() == 1;
}

void SablecordAudioProcessor::askForDatabase()
{
    isAdmin = platform::SettingsStore().isWritable();

    // Nobody can answer without a display: as if the question was closed, and the chooser cancelled.
    if (! platform::canShowWindows())
        return;

    auto answer = juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::NoIcon,
        "Before using Larkspindleton create new or load existing database",
        isAdmin ? juce::String()
                : juce::String ("You should have admin permissions to save the database path correctly! "
                                "Otherwise, this dialog will pop-up each time when you load the plugin!"),
        "Create New Database", "Load Existing Database", nullptr, nullptr);

    if (answer)
        createNewDatabase();
    else
        openExistingDatabase();
}

bool SablecordAudioProcessor::openExistingDatabase()
{
    // Without a display the chooser answers as if cancelled.
    auto chosen = platform::FolderChooser::current().chooseFileToOpen ("Choose a database file to open...",
                                                                      platform::documentsFolder(), "*.db");

    if (chosen == juce::File())
        return true;

    return useExistingDatabase (chosen.getFullPathName());
}

bool SablecordAudioProcessor::useExistingDatabase (const juce::String& chosenPath)
{
    const auto previousPath = currentDatabasePath();
    setDatabasePath (chosenPath);

    if (checkDatabase() != 1)
    {
        // A file that is no catalogue (wrong columns, or not SQLite at all) is refused.
        setDatabasePath (previousPath);
        Alerts::showAsync (*this, "Database, you trying to choose, is invalid!", {}, "OK");
        return true;
    }

    databaseReady = writeSetting (dbPathValue, chosenPath);
    return false;
}

juce::String SablecordAudioProcessor::databasePathForNewFile (const juce::String& chosenPath)
{
    auto nameStart = chosenPath.lastIndexOfChar ('/') + 1;
    auto dot = chosenPath.lastIndexOfChar ('.');
    auto base = dot >= nameStart ? chosenPath.substring (0, dot) : chosenPath;
    return base + ".db";
}

bool SablecordAudioProcessor::createNewDatabase()
{
    auto chosen = platform::FolderChooser::current().chooseFileToSave ("Create new database...",
                                                                      platform::documentsFolder(), "*.db");

    if (chosen == juce::File())
        return true;

    // Like useExistingDatabase: false only when another database was taken.
    return ! createDatabaseAt (chosen.getFullPathName());
}

bool SablecordAudioProcessor::createDatabaseAt (const juce::String& chosenPath)
{
    const auto previousPath = currentDatabasePath();
    const auto previouslyReady = databaseReady;
    const auto newPath = databasePathForNewFile (chosenPath);
    setDatabasePath (newPath);

    auto created = createDatabaseTables();

    // Only a catalogue that passed its check becomes the database in use.
    if (checkDatabase() != 1)
    {
        setDatabasePath (previousPath);
        databaseReady = previouslyReady;

        if (! created)
            Alerts::showAsync (*this, "Error while creating Database", "Go to Setting->Database Folder->Create New");

        return false;
    }

    // Usable in this instance even when the path could not be saved for the next start.
    writeSetting (dbPathValue, newPath);
    databaseReady = true;
    return true;
}

void SablecordAudioProcessor::saveLibraryLastSearchSetting (bool reset)
{
    if (reset)
    {
        libraryLastSearch = "0";
        writeSetting (lastSearchValue, libraryLastSearch);
        return;
    }

    saveLibraryLastSearchTime (juce::Time::currentTimeMillis());
}

void SablecordAudioProcessor::saveLibraryLastSearchTime (juce::int64 millisecondsSince1970)
{
    libraryLastSearch = juce::String (millisecondsSince1970);
    writeSetting (lastSearchValue, libraryLastSearch);
}

void SablecordAudioProcessor::saveLibraryFolderSetting (const juce::String& folder)
{
    libraryFolder = folder;
    writeSetting (libraryFolderValue, libraryFolder);
}

void SablecordAudioProcessor::saveNewFilesDialogSetting()
{
    writeSetting (newFilesDialogValue, newFilesDialog);
}
