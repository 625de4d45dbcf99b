#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "core/PreviewTransport.h"
#include "catalogue/TextRows.h"
#include "catalogue/ValueIndex.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class myLookAndFeelClass;
class myThumbnailComp;
class MessageClass;
class ProgressBarContainerClass;
class myTooltip;
class AttributesWindow_Container_Class;
class Extensions_Container_Class;
class Preferences_Class;
class NewFiles_Container_Class;
class SearchFiles_Container_Class;
class PreviewKeyboardBridge;
class InfoThread;
class myThreadWithProgressBar;

// Which file each live instance previews, keyed by instance id (case-insensitive keys).
juce::StringPairArray& openPreviewFilesByInstance();

class SablecordAudioProcessor : public juce::AudioProcessor
{
public:
    SablecordAudioProcessor();
    ~SablecordAudioProcessor() override;

    //==============================================================================
    // Host-facing identity and processing
    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    double getTailLengthSeconds() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // Single precision only; the framework's double-precision overload stays as it is.
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Settings store and the choice of the catalogue database (core/Settings.cpp)
    void readSettings();
    // The start-up question, in the open editor's message overlay, without waiting: its answer
    // opens the chooser, and a choice that took nothing leaves the question for the next look.
    // Message thread; only while no database is ready and the editor is on screen.
    void askForDatabase();
    // Whether the start-up question is to be shown when the editor next can (message thread).
    bool isDatabaseQuestionDue() const;
    // The catalogue choosers, shown in the editor. They answer later: `then` gets whether nothing
    // was taken (cancelled, or refused), and is not called for an instance closed meanwhile.
    void openExistingDatabase (std::function<void (bool nothingTaken)> then = {});
    void createNewDatabase (std::function<void (bool nothingTaken)> then = {});
    // What the two choosers do with the chosen path; same results as their callers.
    bool useExistingDatabase (const juce::String& chosenPath);
    bool createDatabaseAt (const juce::String& chosenPath); // true when the new catalogue is in use
    void saveLibraryLastSearchSetting (bool reset);
    // The library scan stores the time it started at, so files made during the walk come next time.
    void saveLibraryLastSearchTime (juce::int64 millisecondsSince1970);
    void saveLibraryFolderSetting (const juce::String& folder);
    void saveNewFilesDialogSetting();
    // A new catalogue's file name always ends in ".db" (any other extension is replaced).
    static juce::String databasePathForNewFile (const juce::String& chosenPath);

    // Catalogue file (catalogue/CatalogueFile.cpp)
    bool createDatabaseTables();
    int checkDatabase();

    // In-memory catalogue loaders (catalogue/CatalogueLoaders.cpp)
    // The rows and, from the same statement, the column names that describe them.
    void loadCatalogueRows();
    void loadMainTableColumns();
    void loadAttributes();
    void loadExtensionSets();

    // Clean-up of typed names, file names and extension lists (catalogue/NameCleanup.cpp)
    static juce::String sanitizeName (const juce::String& text);
    // The name for a file whose name ends in extension: the two together fit in 255 bytes.
    static juce::String sanitizeFileName (const juce::String& text, const juce::String& extension = {});
    static juce::String normaliseExtensionList (const juce::String& text);

    // Filter-selection state, its keys and its mirror (catalogue/FilterSelectionState.cpp)
    static juce::String filterSelectionKey (const juce::String& value);
    void updateFilterSelection (const juce::String& operation, const juce::String& value, const juce::String& attId);
    void addFilterSelectionGroup (const juce::String& attId);
    void removeFilterSelectionGroup (const juce::String& attId);
    void renameTypeInFilterSelection (const juce::String& oldValue, const juce::String& newValue);
    void mirrorFilterSelections();

    // Extension sets and audio wildcards (catalogue/ExtensionSets.cpp)
    juce::String buildEnabledWildcard();
    juce::String buildWildcardExcept (int setIndex);
    static juce::String wildcardOf (const TextRows& sets, bool enabledOnly, int skippedIndex = -1);
    bool addExtensionSet (const juce::String& name, const juce::String& extensions);
    bool changeExtensionSet (const juce::String& code, const juce::String& setId,
                             const juce::String& newValue, const juce::String& oldName);
    bool deleteExtensionSet (const juce::String& setId, const juce::String& setName);
    // The seed set "Audio" (id 1) keeps its name and cannot be deleted.
    static bool isSeedExtensionSet (const juce::String& setId);
    // The statements of the two calls above alone, for jobs: any thread, no member touched,
    // nothing shown. The seed set is refused (false) without a statement.
    static bool storeExtensionSetChange (const juce::String& databaseFile, const juce::String& code,
                                         const juce::String& setId, const juce::String& newValue,
                                         const juce::String& oldName);
    static bool storeExtensionSetDeletion (const juce::String& databaseFile, const juce::String& setId,
                                           const juce::String& setName);
    // The filter selections follow a set renamed in the file (message thread).
    void followExtensionSetRename (const juce::String& oldName, const juce::String& newName);

    // Favourite folders (catalogue/Favorites.cpp)
    void loadFavorites();
    bool addFavorite (const juce::String& folder);
    bool isFavorite (const juce::String& folder);
    void removeFavorite (const juce::String& folder);

    // Value indexes (catalogue/ValueIndexes.cpp). Building takes the columns from
    // mainTableColumns and attributeRows as they are now; the entries are read from allRows in
    // place whenever they are visited. Rebuild after the columns or attributes changed (the
    // filter panel's refresh does).
    void buildFilterValueIndex();
    void buildSearchValueIndex();
    void collectComboValues(); // after buildSearchValueIndex

    // Shown rows through filters or search (catalogue/VisibleRows.cpp)
    void rebuildVisibleRows();
    void applySearch (const juce::String& attributeName, const juce::String& text);
    // A search run (the search bar's Return and reset): stores the search, search mode on, drops
    // every filter selection since the two exclude each other, and flags the views.
    void runSearch (const juce::String& attributeName, bool everyAttribute, const juce::String& text);
    // The attribute attId is being deleted: a search in force on it ends as the bar's reset
    // would end it, with "All attributes" chosen. Reads its name from attributeRows, so call
    // it before they are reloaded.
    void endSearchOnAttribute (const juce::String& attId);

    // What an edited attribute value means for the views and the filter selections
    // (catalogue/EditedValues.cpp). flagViewsAffectedByAttribute is true when the main table
    // will not be rebuilt, so the caller updates the shown rows itself.
    bool flagViewsAffectedByAttribute (const juce::String& attId);
    void syncFilterSelectionWithEditedValue (const juce::String& newValue, int propertyRowIndex);

    // Property rows of the attribute panels (catalogue/PropertyRows.cpp)
    void buildPropertyRows (int selectedCount);
    void buildNewFilePropertyRows (int selectedCount, const juce::StringArray& fileList);

    // Adding one waiting file to the catalogue (catalogue/AddFile.cpp)
    bool addFileToDatabase (const juce::StringArray& pendingFile);
    // Whether the catalogue holds a row for this path (the file, or the rows loaded when the
    // file cannot be read).
    bool isFileCatalogued (const juce::String& path);

    // Dialogs over the editor (dialogs/)
    // Shows the "Adding new files" dialog for the files waiting in newFiles, all of them
    // selected, over the active editor; an earlier one is deleted first. Message thread only.
    NewFiles_Container_Class* openNewFilesDialog (const juce::String& title);

    //==============================================================================
    // Edits of catalogue rows (catalogue/RowEdits.cpp).
    // Each writes the file first and changes the loaded rows only when the write succeeded,
    // so a row never shows a value the file does not hold. Member functions run on the message
    // thread; the static ones touch no member and are what jobs run on their own thread.
    // A row matches an id when its text 0 equals the id; only ids of decimal digits name rows.

    // Sets one column of every selected file: the file, then allRows. No selection: nothing
    // to do (true). A failed write, or one that found none of the rows (another instance removed
    // them), changes no row, alerts once and asks for a reload (false).
    bool setColumnForSelection (const juce::String& column, const juce::String& value);
    // The same change in the shown rows only, without a statement: for a column the table does
    // not show, so the attribute panel built from the shown rows carries the new value.
    void setColumnForSelectionInShownRows (const juce::String& column, const juce::String& value);
    // Points row id at another file (full_path only). False when no row was changed, the row
    // gone included. The loaded rows are the caller's to update; nothing is shown.
    bool updateFilePath (const juce::String& path, const juce::String& id);
    // Points the first selected file's row at path: full_path and file_name (the path's name
    // without extension) in the file, then in the first loaded row with that id. False, with
    // nothing changed, when the write failed or the row is gone; the callers word the failure.
    bool relinkSelectedFile (const juce::String& path);
    // Removes the first count selected files, never more than are selected, from the file and
    // then the same ids from allRows. Shown rows wait for the refresh the caller requests.
    // A failed write removes nothing, alerts once and asks for a reload (false).
    bool removeSelectedFiles (int count);

    // One column of the rows with these ids, in one transaction (all or none). False as well
    // when valid ids were given but no row holds any of them.
    static bool storeColumnForIds (const juce::String& databaseFile, const juce::String& column,
                                   const juce::String& value, const juce::StringArray& ids);
    // full_path of each row ids[i] := paths[i], and file_name := names[i] where that is not
    // empty, in one transaction; entry i tells whether row ids[i] was changed (all false when
    // the transaction failed).
    static std::vector<bool> storeFilePaths (const juce::String& databaseFile, const juce::StringArray& ids,
                                             const juce::StringArray& paths, const juce::StringArray& names = {});
    // Whether a row of the file has this full_path (true when the file cannot be read).
    static bool isCataloguedPath (const juce::String& databaseFile, const juce::String& path);
    static bool storeRemoval (const juce::String& databaseFile, const juce::StringArray& ids);
    // The loaded-row halves: one pass over the rows, whatever the number of ids.
    static void applyColumnToRows (TextRows& rows, const juce::StringArray& columns, const juce::String& column,
                                   const juce::String& value, const juce::StringArray& ids);
    static void removeRowsWithIds (TextRows& rows, const juce::StringArray& ids);
    // After a failed write: one alert, and the views reload what the file holds.
    void reportUnstoredChange();

    //==============================================================================
    // User attributes (catalogue/UserAttributes.cpp). Message thread.

    // Adds the attTable row and the mainTable column in one transaction; gives the new att_id,
    // or an empty text when nothing was stored (alert "Error adding attribute"). The filter
    // group is added only after it was stored, when inFilter is 1. Flags are 0 or 1.
    juce::String addAttribute (const juce::String& name, int inFilter, int inTable, int inAtt, int inSearch);
    // Drops a user attribute's column and definition in one transaction; every row keeps its
    // id and its other values. Anything but an "att_" id is refused. False, with nothing
    // changed, alerts "Error deleting attribute". Removes the filter group after success.
    bool deleteAttribute (const juce::String& attId);
    // Writes one attTable column of one attribute: code "2" att_name, "5" in_filter,
    // "6" in_table, "7" in_att, "8" in_search. Other codes are refused without a statement;
    // a failed write or a vanished attribute gives false with the unstored-change alert.
    bool changeAttributeDefinition (const juce::String& code, const juce::String& attId, const juce::String& value);

    // The id for a new attribute: "att_" and the name's ASCII letters, or 9 random letters
    // when it has none or that id equals one of the taken ids or columns ignoring case.
    static juce::String attributeIdFor (const juce::String& name, const juce::StringArray& takenIds);
    // deleteAttribute's transaction alone, for the deleting job (any thread, nothing shown).
    static bool dropAttribute (const juce::String& databaseFile, const juce::String& attId);

    //==============================================================================
    // Message overlay (core/Messages.cpp). showMessage may be called from any thread and
    // returns at once. askMessage (message thread) also returns at once; answered gets 1, 2 or 3
    // on the message thread after the click, or 0 when no editor shows the box or it went away
    // unanswered (a newer message, the editor closed). It runs only while this instance lives:
    // what it touches of a window, it checks first.
    void showMessage (const juce::String& title, const juce::String& message, const juce::String& firstButton,
                      const juce::String& secondButton = {}, const juce::String& thirdButton = {});
    void askMessage (const juce::String& title, const juce::String& message, const juce::String& firstButton,
                     const juce::String& secondButton, const juce::String& thirdButton,
                     std::function<void (int)> answered);
    // "Show in Explorer": the item in the file manager; when that cannot be done, now or once
    // the helper programs have ended, a message naming the folder. Message thread.
    void showInFileManager (const juce::File& item);

    // Notices (Alerts::showAsync), from any thread: shown in the editor's message overlay, one
    // after another, each once an editor is on screen and no message there waits for its answer;
    // held meanwhile, with or without a database ready.
    void showNotice (const juce::String& title, const juce::String& message, const juce::String& button);
    // Shows the next held notice if it can be seen now, and after the last one the start-up
    // question while it is due (message thread; the editor asks when it is painted, a message
    // box when it is answered).
    void showHeldNotices();
    bool hasHeldNotices() const; // message thread

    // Preview engine (core/PreviewEngine.cpp)
    void loadPreviewFile (const juce::File& file);
    void startPreviewThread();
    // Detaches the file from the transport, then stops the read-ahead thread with a timeout.
    void stopPreviewThread();
    // Playback speed of the preview relative to the file for a note (1 at the root key).
    static double noteSpeedRatio (int note, int root) noexcept;

    // Runs the function on the message thread later (from any thread, without waiting), and
    // not at all once this processor is gone.
    void callOnMessageThread (std::function<void()> function);

    // The font alert, once per instance, when the host first drives an editor: built during
    // construction, its window would take down a plug-in scanner under a bare X server.
    void showFontAlertOnce();

    //==============================================================================
    // The values the host state chunk holds may be read and written by a host thread at any
    // time (getStateInformation / setStateInformation never wait for the message thread).
    // Scalars among them are atomics; the texts, documents and disc states below are read and
    // written only while holding stateLock, for a moment, never while waiting for anything else:
    // editorSize, tableHeaderState, selectedRowIds, selectedDisk, selectedFavFolder,
    // fileBrowserOpenness, propertyPanelOpenness, logicalOrAnd, currentFileInThumb,
    // currentFileDuration, selectedSearch, searchString, databasePath, stateDatabasePath,
    // allStates, toggleButtonsState, discStates.
    juce::CriticalSection stateLock;

    // databasePath read or written under stateLock.
    juce::String currentDatabasePath() const;
    void setDatabasePath (const juce::String& path);

    // Members, in the order every window and job relies on.
    std::unique_ptr<myLookAndFeelClass> lookAndFeel;
    std::atomic<double> previewFileSampleRate { 0 };
    juce::AudioFormatManager formatManager;
    juce::MidiKeyboardState keyboardState;
    PreviewTransport transportSource; // owns the previewed file's reader
    std::unique_ptr<juce::DrawableButton> keyboardToggleButton;
    juce::TimeSliceThread previewThread { "audio file preview" };
    std::unique_ptr<myThumbnailComp> thumbnailComp;
    std::unique_ptr<juce::MidiKeyboardComponent> keyboardComponent;
    std::atomic<double> noteStartPosition { 0 }; // file seconds
    std::atomic<int> currentNote { 0 };
    std::unique_ptr<MessageClass> messageBox;
    std::unique_ptr<AttributesWindow_Container_Class> attributesManagerWindow;
    std::unique_ptr<Extensions_Container_Class> extensionsManagerWindow;
    std::unique_ptr<Preferences_Class> preferencesWindow;
    std::unique_ptr<NewFiles_Container_Class> newFilesWindow;
    std::unique_ptr<SearchFiles_Container_Class> missingFilesWindow;
    std::unique_ptr<ProgressBarContainerClass> progressOverlay;
    myTooltip* statusTooltip = nullptr; // owned by the editor
    juce::String instanceId;
    juce::String selectedDiskButton;
    juce::String databasePath;
    juce::String libraryFolder;
    juce::String libraryLastSearch;
    juce::String newFilesDialog { "1" };
    juce::String currentFileInThumb;
    juce::String currentFileDuration;
    std::unique_ptr<juce::XmlElement> allStates;
    juce::String editorSize { "1100, 700" };
    juce::String tableHeaderState;
    juce::String selectedRowIds;
    std::atomic<int> selectedTab { 0 };
    juce::String selectedDisk;
    juce::String selectedFavFolder;
    juce::String fileBrowserOpenness;
    juce::String propertyPanelOpenness;
    std::atomic<bool> selectFromBrowser { false };
    juce::String logicalOrAnd { "OR" };
    std::atomic<double> volumeDb { 0.0 };
    std::atomic<bool> isLoop { true };
    std::atomic<int> rootKey { 60 };
    std::atomic<bool> lockCurrentFile { false };
    std::atomic<bool> showKeys { true };
    juce::String selectedSearch { "All attributes" };
    juce::String searchString;
    std::atomic<bool> fromSearch { false };
    std::unique_ptr<juce::XmlElement> toggleButtonsState;
    TextRows discStates;
    std::atomic<int> leftSizeBar { 210 };
    std::atomic<int> midSizeBar { 100 };
    std::atomic<int> rightSizeBar { 210 };
    std::atomic<int> favSizeBar { 300 };
    std::atomic<int> leftSizeBar2 { 800 };
    std::atomic<int> midSizeBar2 { 480 };
    std::atomic<int> rightSizeBar2 { 590 };
    std::atomic<int> favSizeBar2 { 300 };
    std::atomic<double> loopStart { 0 };
    std::atomic<double> loopEnd { 0 };
    double selectionStart = 0;
    double selectionEnd = 0;
    double selectionLength = 0;
    std::atomic<bool> isSelected { false };
    juce::String stateDatabasePath;
    std::atomic<double> verticalScroll { 0 };
    // Written on the message thread; the host's state calls read it on theirs.
    std::atomic<bool> databaseReady { false };
    // Refresh flags: set by jobs on their own threads, read by timers on the message thread.
    std::atomic<bool> tableNeedsRefresh { false };
    std::atomic<bool> filtersNeedRefresh { false };
    std::atomic<bool> searchNeedsRefresh { false };
    bool acceptFileDrop = true;
    bool browserAddPending = false;
    std::atomic<bool> wildcardChanged { false };
    // Set after the plug-in renamed files or moved them to the trash: the browser reads its
    // folders again, so its tree shows what is on disk.
    std::atomic<bool> browserNeedsRescan { false };
    std::atomic<bool> rowsNeedReload { false };
    std::atomic<bool> searchAllAttributes { false };
    std::atomic<bool> columnsChanged { false };
    // Jobs running: refresh timers skip their ticks meanwhile, since a refresh could delete
    // the component a job was started from, or the rows it works on.
    std::atomic<int> modalJobsRunning { 0 };
    // Shared with the audio callback.
    std::atomic<bool> midiControlsTransport { false };
    std::atomic<double> previewGain { 1.0 };
    std::atomic<int> playerHandlesLoopEnd { 1 };
    std::atomic<bool> playAtFilePitch { true };
    std::atomic<double> speedRatio { 1.0 }; // pitch ratio of the last note-on; 1 after Play
    bool keepLoopOnNextLoad = true;
    TextRows shownRows;
    TextRows allRows;
    std::unique_ptr<juce::StringArray> mainTableColumns;
    TextRows selectionPropertyRows;
    TextRows attributeRows;
    TextRows extensionSetRows;
    std::unique_ptr<juce::StringArray> selectedIds;
    TextRows newFilePropertyRows;
    TextRows newFiles;
    TextRows missingFiles;
    TextRows filterSelections;
    TextRows selectedFilterEntries;
    ValueIndex filterValueIndex;  // entries of the columns with in_filter "1"
    ValueIndex searchValueIndex;  // entries of the att_ columns with in_search "1"
    TextRows comboValueLists;
    TextRows filterSectionValues;
    TextRows filterSectionCounts;
    std::unique_ptr<juce::StringArray> favorites;
    juce::String audioWildcard;
    juce::String searchFileResult { "00" };
    bool fontAvailable = true;
    bool isAdmin = true;
    bool fontAlertPending = false; // message thread

    // Lock-free passage of notes between the on-screen keyboard and the audio callback.
    std::unique_ptr<PreviewKeyboardBridge> previewKeys;

    // The notice of InfoThread::launch while it shows (gone before the overlay it uses).
    std::unique_ptr<InfoThread> infoJob;
    // Jobs started with myThreadWithProgressBar::start, until each has ended (message thread).
    std::vector<std::unique_ptr<myThreadWithProgressBar>> runningJobs;

    // Expires when this instance goes: answers that come later (a chooser's) check it.
    std::weak_ptr<bool> lifeToken() const { return alive; }

private:
    struct Notice
    {
        juce::String title, message, button;
    };

    // Message thread (or under the message-manager lock, as in showMessage).
    std::deque<Notice> heldNotices;
    std::optional<Notice> shownNotice; // the notice messageBox shows, until it is answered or replaced
    juce::Component::SafePointer<MessageClass> noticeBox;

    // Cleared first thing in the destructor; work posted to the message thread checks it.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    // Counts restores, so the message thread shows only the latest one's player and alert.
    std::atomic<juce::uint32> restoreGeneration { 0 };
    void restorePreview (const juce::File& file, const juce::String& duration, juce::uint32 generation,
                         double restoredLoopStart, double restoredLoopEnd, bool restoredSelection);

    void chooseDefaultTypeface();

    // The start-up question's answer (1 creates, anything else loads), on the message thread.
    void answerDatabaseQuestion (int answer);
    // What waited for a catalogue: the restored state's check, the editor's main window.
    void catalogueBecameReady();
    // The notice of a restored state that was saved with another catalogue.
    void tellCatalogueChanged (const juce::String& restoredPath, const juce::String& currentPath);
    bool choosingDatabase = false; // a chooser of the start-up question is open (message thread)
    static juce::String makeInstanceId();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SablecordAudioProcessor)
};
