#include "dialogs/FileBrowser.h"
#include "dialogs/FavoritesList.h"
#include "dialogs/FileBrowserRules.h"

#include "core/PluginProcessor.h"
#include "core/StateChunk.h"
#include "mainwindow/LookAndFeel.h"
#include "platform/DriveRoots.h"

namespace
{
    const juce::String favoritesName { "Favorites" };

    // Only absolute paths name folders here: a caption or a stored text such as
    // "<not selected>" must never become a folder relative to the working directory.
    juce::File folderFrom (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    juce::String opennessText (const juce::XmlElement& state)
    {
        return state.toString (juce::XmlElement::TextFormat().singleLine());
    }

    juce::Font rootButtonFont() { return juce::Font (15.0f); }
}

//==============================================================================
myFileTreeClass::myFileTreeClass (SablecordAudioProcessor* p)
    : processor (p)
{
    auto& proc = *processor;

    // The first filter; the scan starts with it.
    auto* filter = fileFilters.add (new juce::WildcardFileFilter (proc.buildEnabledWildcard(), "*", "audio filter"));
    directoryList.setFileFilter (filter);
    scanThread.startThread (juce::Thread::Priority::low);

    fileTree.addListener (this);
    fileTree.addMouseListener (this, true);
    addAndMakeVisible (fileTree);
    fileTree.setRootItemVisible (false);
    fileTree.setMultiSelectEnabled (true);
    // Any description makes the entries draggable.
    fileTree.setDragAndDropDescription ("aaa");
    fileTree.setIndentSize (10);
    fileTree.setItemHeight (18);
    fileTree.setColour (juce::DirectoryContentsDisplayComponent::textColourId,
                        myLookAndFeelClass::colour (myLookAndFeelClass::lightgrey));

    // The roots, five buttons to a row.
    const auto roots = platform::driveRoots();

    for (int k = 0; k < roots.size(); ++k)
    {
        const auto& root = roots.getReference (k);
        auto* button = rootButtons.add (new juce::TextButton ("Disc_" + juce::String (root.index)));
        rootCaptions.add (root.caption);

        const auto font = rootButtonFont();
        button->setButtonText (platform::driveLabel (root, [&font] (const juce::String& text)
        {
            return font.getStringWidthFloat (text) <= (float) (FileBrowserRules::rootButtonWidth - 4);
        }));
        button->setTooltip (root.caption);
        addAndMakeVisible (button);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroup);
        button->addListener (this);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setSize (FileBrowserRules::rootButtonWidth, FileBrowserRules::buttonHeight);
        button->setTopLeftPosition (FileBrowserRules::rootButtonPosition (k));

        buttonColumn = k % FileBrowserRules::buttonsPerRow;
        buttonRow = k / FileBrowserRules::buttonsPerRow;
    }

    // Its construction shows the remembered favourite folder, when there is one.
    favoritesPanel = std::make_unique<FavoritesTableClass> (this);
    addAndMakeVisible (*favoritesPanel);
    favoritesPanel->setVisible (false);
    favoritesPanel->setEnabled (false);

    auto* favorites = rootButtons.add (new juce::TextButton (favoritesName));
    rootCaptions.add (favoritesName);
    favorites->setButtonText (favoritesName);
    addAndMakeVisible (favorites);
    favorites->setRadioGroupId (radioGroup);
    favorites->setClickingTogglesState (true);
    favorites->addListener (this);
    favorites->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    favorites->setSize (FileBrowserRules::favoritesButtonWidth, FileBrowserRules::buttonHeight);
    favorites->setTopLeftPosition (FileBrowserRules::favoritesButtonPosition (roots.size()));
    // From here on: the rows of buttons, the "Favorites" row included.
    buttonRow = FileBrowserRules::buttonRows (roots.size());

    layout.setItemLayout (0, 0, -0.7, proc.favSizeBar2.load());
    layout.setItemLayout (1, 5, 5, 5);
    layout.setItemLayout (2, 0, -0.9, proc.favSizeBar.load());
    addAndMakeVisible (resizerBar);
    resizerBar.setVisible (false);
    resizerBar.setEnabled (false);

    // The root shown last, or the first one.
    juce::String selectedDisk, favFolder;
    {
        const juce::ScopedLock sl (proc.stateLock);
        selectedDisk = proc.selectedDisk;
        favFolder = proc.selectedFavFolder;
    }

    if (selectedDisk.isEmpty())
    {
        // No button is on in a new browser: the first root goes through the normal path.
        auto* first = rootButtons.getFirst();
        const auto caption = rootCaptions[0];
        {
            const juce::ScopedLock sl (proc.stateLock);
            proc.selectedDisk = caption;
        }
        proc.selectedDiskButton = {};

        first->setToggleState (false, juce::dontSendNotification);
        buttonClicked (first);
        first->setToggleState (true, juce::dontSendNotification);
        buttonClicked (first);
    }
    else
    {
        const int index = rootCaptions.indexOf (selectedDisk);
        auto* button = rootButtons[index];

        // The button turned on here is the one a later click on it finds already shown.
        proc.selectedDiskButton = button != nullptr ? button->getName() : juce::String();

        if (button == favoritesButton())
        {
            const auto folder = folderFrom (favFolder);

            // The favourites list has shown it already when it still exists.
            if (folder.isDirectory() && directoryList.getDirectory() != folder)
                showFolder (folder);

            resizerBar.setVisible (true);
            resizerBar.setEnabled (true);
            favoritesPanel->setVisible (true);
            favoritesPanel->setEnabled (true);
            button->setToggleState (true, juce::dontSendNotification);
        }
        else if (button != nullptr)
        {
            showFolder (folderFrom (selectedDisk));
            startTimer (timerMs);
            fileTree.refresh();
            button->setToggleState (true, juce::dontSendNotification);
        }
    }

    restorePending = true;
    restoreTries = 0;
    constructing = false;

    changeWatch.onTick = [this] { followOutsideChanges(); };
    changeWatch.startTimer (timerMs);
}

myFileTreeClass::~myFileTreeClass()
{
    stopTimer();
    changeWatch.stopTimer();

    storeFavoritesSplit();

    // The scan may still be reading with a filter: the tree's folder lists, the list and the
    // scan stop before the filters go.
    fileTree.removeListener (this);
    fileTree.removeMouseListener (this);
    fileTree.deleteRootItem();
    directoryList.clear();
    scanThread.stopThread (5000);

    favoritesPanel.reset();
    rootButtons.clear();
    draggedPaths.reset();
}

void myFileTreeClass::storeFavoritesSplit()
{
    auto& proc = *processor;
    const auto treeSize = (int) layout.getItemCurrentAbsoluteSize (2);
    const auto panelSize = (int) layout.getItemCurrentAbsoluteSize (0);

    // Never laid out with the favourites (the panel was never shown): the defaults.
    proc.favSizeBar = treeSize != 0 ? treeSize : 300;
    proc.favSizeBar2 = treeSize != 0 ? panelSize : 300;
}

//==============================================================================
void myFileTreeClass::paint (juce::Graphics& g)
{
    g.fillAll (myLookAndFeelClass::lightgreyAt (25));
}

void myFileTreeClass::resized()
{
    const int rows = buttonRow;
    const int w = getWidth(), h = getHeight();

    if (favoritesPanel != nullptr && favoritesPanel->isVisible())
    {
        // The panel starts on the row of the "Favorites" button, which covers its empty header band.
        const int top = FileBrowserRules::buttonHeight * (rows - 1);
        juce::Component* items[] = { favoritesPanel.get(), &resizerBar, &fileTree };
        layout.layOutComponents (items, 3, 0, top, w, h - top, true, true);

        // The split the user dragged goes into the host's state at once.
        storeFavoritesSplit();
    }
    else
    {
        const int top = FileBrowserRules::buttonHeight * rows;
        fileTree.setBounds (0, top, w, h - top);
    }
}

void myFileTreeClass::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        saveOpennessState();
}

//==============================================================================
juce::String myFileTreeClass::captionOf (const juce::Button* button) const
{
    return rootCaptions[rootButtons.indexOf (dynamic_cast<const juce::TextButton*> (button))];
}

juce::TextButton* myFileTreeClass::favoritesButton() const
{
    return rootButtons.getLast();
}

void myFileTreeClass::buttonClicked (juce::Button* button)
{
    auto& proc = *processor;
    const int index = rootButtons.indexOf (dynamic_cast<juce::TextButton*> (button));

    if (index < 0)
        return;

    const auto caption = rootCaptions[index];

    if (! button->getToggleState())
    {
        // The root being left keeps its openness.
        if (auto state = fileTree.getOpennessState (true))
            rememberOpenness (caption, opennessText (*state));

        return;
    }

    // A click on the root already shown does nothing.
    if (button->getName() == proc.selectedDiskButton)
        return;

    proc.selectedDiskButton = button->getName();
    juce::String favFolder;
    {
        const juce::ScopedLock sl (proc.stateLock);
        bool found = false;

        for (int i = proc.discStates.size(); --i >= 0;)
        {
            if ((*proc.discStates[i])[0] == caption)
            {
                proc.fileBrowserOpenness = (*proc.discStates[i])[1];
                found = true;
                break;
            }
        }

        proc.selectedDisk = caption;
        favFolder = proc.selectedFavFolder;

        restoreTries = 0;
        // A root without a stored openness gets nothing of the root shown before.
        restorePending = found;
    }

    if (button != favoritesButton())
    {
        fileTree.setVisible (true);
        fileTree.setEnabled (true);
        resizerBar.setVisible (false);
        resizerBar.setEnabled (false);
        favoritesPanel->setVisible (false);
        favoritesPanel->setEnabled (false);
        resized();
        showFolder (folderFrom (caption));
        startTimer (timerMs);
        fileTree.refresh();
        return;
    }

    clearTree();
    resizerBar.setVisible (true);
    resizerBar.setEnabled (true);
    favoritesPanel->setVisible (true);
    favoritesPanel->setEnabled (true);
    resized();

    if (folderFrom (favFolder).isDirectory())
        setRootFolder (favFolder);
}

void myFileTreeClass::showFolder (const juce::File& folder)
{
    // The list reads a folder it already names again only when refreshed.
    if (directoryList.getDirectory() == folder)
        directoryList.refresh();
    else
        directoryList.setDirectory (folder, true, true);
}

void myFileTreeClass::clearTree()
{
    directoryList.clear();
}

void myFileTreeClass::setRootFolder (const juce::String& path)
{
    const auto folder = folderFrom (path);

    if (folder == juce::File())
        return;

    showFolder (folder);
    startTimer (timerMs);
    fileTree.refresh();
}

//==============================================================================
void myFileTreeClass::rememberOpenness (const juce::String& caption, const juce::String& text)
{
    auto& proc = *processor;
    const juce::ScopedLock sl (proc.stateLock);

    for (int i = proc.discStates.size(); --i >= 0;)
        if ((*proc.discStates[i])[0] == caption)
            proc.discStates.remove (i);

    proc.discStates.add (new juce::StringArray (caption, text));
}

void myFileTreeClass::saveOpennessState()
{
    auto state = fileTree.getOpennessState (true);

    if (state == nullptr)
        return;

    const auto text = opennessText (*state);
    auto& proc = *processor;
    juce::String caption;
    {
        const juce::ScopedLock sl (proc.stateLock);
        caption = proc.selectedDisk;
        proc.fileBrowserOpenness = text;
    }

    rememberOpenness (caption, text);
}

void myFileTreeClass::timerCallback()
{
    auto& proc = *processor;

    if (proc.browserAddPending && addPending)
    {
        addPending = false;
        stopTimer();

        juce::Component::SafePointer<myFileTreeClass> self (this);
        addSelectedFilesToDatabase();

        // The add ran the message loop: the editor may have been closed meanwhile.
        if (self == nullptr)
            return;
    }

    followOutsideChanges();

    juce::String openness;
    {
        const juce::ScopedLock sl (proc.stateLock);
        openness = proc.fileBrowserOpenness;
    }

    if (openness.isEmpty() || directoryList.isStillLoading())
        return;

    if (restorePending && restoreTries < restoreTicks)
    {
        // The text may come from a host's project: our own reader, never the framework's parser.
        if (auto state = StateChunk::parseValue (openness))
        {
            fileTree.restoreOpennessState (*state, true);
            ++restoreTries;
            return;
        }
    }

    // Done, or a text that cannot be read: nothing more to restore.
    restorePending = false;
    stopTimer();
}

void myFileTreeClass::applyAudioFilter()
{
    auto& proc = *processor;

    if (! proc.wildcardChanged)
        return;

    // Older filters stay: folder lists made earlier still use them.
    auto* filter = fileFilters.add (new juce::WildcardFileFilter (proc.buildEnabledWildcard(), "*", "audio filter"));
    directoryList.setFileFilter (filter);
    proc.wildcardChanged = false;
}

void myFileTreeClass::followOutsideChanges()
{
    auto& proc = *processor;
    const bool filterChanged = proc.wildcardChanged;
    const bool filesChanged = proc.browserNeedsRescan.exchange (false);

    if (! filterChanged && ! filesChanged)
        return;

    // Folders already read keep the lists, and so the filter, they were read with.
    saveOpennessState();
    applyAudioFilter();
    reloadTree();
}

juce::Array<juce::File> myFileTreeClass::selectedEntries() const
{
    juce::Array<juce::File> entries;

    for (int i = 0; i < fileTree.getNumSelectedFiles(); ++i)
    {
        const auto file = fileTree.getSelectedFile (i);

        if (file != juce::File())
            entries.add (file);
    }

    return entries;
}
