#include "core/PluginProcessor.h"
#include "core/Alerts.h"
#include "core/MessageOverlay.h"
#include "mainwindow/PluginEditor.h"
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

bool SablecordAudioProcessor::isDatabaseQuestionDue() const
{
    return ! databaseReady && ! choosingDatabase;
}

void SablecordAudioProcessor::askForDatabase()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Only where someone sees it: an editor a host builds merely to learn its size asks nothing.
    auto* editor = getActiveEditor();

    if (! isDatabaseQuestionDue() || editor == nullptr || ! editor->isShowing())
        return;

    isAdmin = platform::SettingsStore().isWritable();

    showMessage ("Before using Larkspindleton create new or load existing database",
                 isAdmin ? juce::String()
                         : juce::String ("You should have admin permissions to save the database path correctly! "
                                         "Otherwise, this dialog will pop-up each time when you load the plugin!"),
                 "Create New Database", "Load Existing Database");

    if (messageBox != nullptr)
        messageBox->onAnswer = [this] (int answer) { answerDatabaseQuestion (answer); };
}

void SablecordAudioProcessor::answerDatabaseQuestion (int answer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A catalogue came meanwhile, or a chooser of ours is already open.
    if (! isDatabaseQuestionDue())
        return;

    choosingDatabase = true;
    std::weak_ptr<bool> token = alive;

    // The chooser answers later; the host may have closed this instance meanwhile.
    auto chosen = [this, token] (bool)
    {
        if (token.expired())
            return;

        choosingDatabase = false;

        if (databaseReady)
            catalogueBecameReady();

        // Notices of the choice first; the question again when nothing was taken.
        showHeldNotices();
    };

    if (answer == 1)
        createNewDatabase (chosen);
    else
        openExistingDatabase (chosen);
}

void SablecordAudioProcessor::catalogueBecameReady()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A state restored while there was no catalogue is checked now, as a restore into this one
    // would have been.
    juce::String restoredPath, currentPath;
    bool otherDatabase = false;

    {
        const juce::ScopedLock sl (stateLock);
        restoredPath = stateDatabasePath;
        currentPath = databasePath;
        otherDatabase = restoredPath.isNotEmpty() && restoredPath != currentPath;

        if (otherDatabase)
            updateFilterSelection ("resetall", {}, {});
    }

    if (otherDatabase)
        tellCatalogueChanged (restoredPath, currentPath);

    if (auto* editor = dynamic_cast<SablecordProcessorEditor*> (getActiveEditor()))
        editor->buildMainWindow();
}

void SablecordAudioProcessor::openExistingDatabase (std::function<void (bool nothingTaken)> then)
{
    std::weak_ptr<bool> token = alive;

    // Without a display the chooser answers as if cancelled.
    platform::FolderChooser::current().chooseFileToOpen (getActiveEditor(), "Choose a database file to open...",
                                                        platform::documentsFolder(), "*.db",
                                                        [this, token, then] (const juce::File& chosen)
    {
        // Nothing is taken for an instance the host closed meanwhile.
        if (token.expired())
            return;

        const auto nothingTaken = chosen == juce::File() || useExistingDatabase (chosen.getFullPathName());

        if (then)
            then (nothingTaken);
    });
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

void SablecordAudioProcessor::createNewDatabase (std::function<void (bool nothingTaken)> then)
{
    std::weak_ptr<bool> token = alive;

    platform::FolderChooser::current().chooseFileToSave (getActiveEditor(), "Create new database...",
                                                        platform::documentsFolder(), "*.db",
                                                        [this, token, then] (const juce::File& chosen)
    {
        if (token.expired())
            return;

        // Like useExistingDatabase: nothing taken unless another database was.
        const auto nothingTaken = chosen == juce::File() || ! createDatabaseAt (chosen.getFullPathName());

        if (then)
            then (nothingTaken);
    });
}

bool SablecordAudioProcessor::createDatabaseAt (const juce::String& chosenPath)
{
    const auto previousPath = currentDatabasePath();
    const bool previouslyReady = databaseReady;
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
