/*
 * Lists the processor's favourite folders in a one-column table for the file browser that owns it,
 * showing each folder's last path part. Selecting a row makes that folder the browser tree's root
 * and remembers it in the processor. A folder that has gone clears the tree and offers to pick a
 * replacement. A right click opens a menu to remove the entry or show it in the file manager.
 * Actions that wait for an answer find their entry again by path, and each list refresh turns
 * selection handling off so that rebuilding the table sets no root and asks no question.
 */
#include "dialogs/FavoritesList.h"

#include "core/PluginProcessor.h"
#include "core/Veil.h"
#include "mainwindow/LookAndFeel.h"
#include "platform/FolderChooser.h"

using Favorites = myFileTreeClass::FavoritesTableClass;

Favorites::FavoritesTableClass (myFileTreeClass* o)
    : owner (o)
{
    auto& proc = *owner->processor;

    // Favourites are loaded before the row count is taken from them.
    proc.loadFavorites();
    // Selection handling is already on here, so the remembered row selected below reaches
    // selectedRowsChanged and sets the tree's root.
    selectionHandlingEnabled = true;
    numRows = proc.favorites->size();

    addAndMakeVisible (table);
    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, myLookAndFeelClass::lightgreyAt (0));
    table.setRowHeight (18);
    // One folder at a time: the tree has one root.
    table.setMultipleSelectionEnabled (false);

    auto& header = table.getHeader();
    // The single column, from 100 to 500 pixels wide, stretched to the table's width.
    header.addColumn ("Favorites", 1, 100, 100, 500, juce::TableHeaderComponent::defaultFlags);
    header.setColour (juce::TableHeaderComponent::textColourId, myLookAndFeelClass::colour (myLookAndFeelClass::whitesmoke));
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    header.setColour (juce::TableHeaderComponent::outlineColourId, juce::Colours::transparentBlack);
    header.setStretchToFitActive (true);

    // Hidden, but its 18 pixels stay: the browser's "Favorites" button sits in that band.
    table.setHeaderHeight (18);
    header.setVisible (false);

    juce::String remembered;
    {
        const juce::ScopedLock sl (proc.stateLock);
        remembered = proc.selectedFavFolder;
    }

    // With no folder remembered, the tree starts empty.
    if (remembered.isEmpty())
    {
        owner->clearTree();
        return;
    }

    // Selecting shows the folder at once (a vanished one leaves the tree empty: the browser
    // is being built, no window could show the question yet).
    for (int row = 0; row < proc.favorites->size(); ++row)
        if ((*proc.favorites)[row] == remembered)
            table.selectRow (row, false, true);
}

Favorites::~FavoritesTableClass()
{
    table.setModel (nullptr);
}

void Favorites::resized()
{
    table.setBounds (getLocalBounds());
}

//==============================================================================
int Favorites::getNumRows()
{
    return numRows;
}

juce::String Favorites::pathOfRow (int row) const
{
    // A row out of range gives an empty path, which the callers treat as nothing to do.
    return (*owner->processor->favorites)[row];
}

juce::String Favorites::folderName (const juce::String& path)
{
    // For example, "/home/u/Music" gives "Music". A path ending in "/" gives an empty name, so the
    // whole path is shown instead, as it is when the path has no "/".
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    return name.isNotEmpty() ? name : path;
}

void Favorites::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    // Only the selected row is tinted, at alpha 76 out of 255.
    if (rowIsSelected)
        g.fillAll (myLookAndFeelClass::colour (myLookAndFeelClass::aliceblue).withAlpha ((juce::uint8) 76));
}

void Favorites::paintCell (juce::Graphics& g, int rowNumber, int, int width, int height, bool)
{
    g.setColour (myLookAndFeelClass::colour (myLookAndFeelClass::lightgrey));
    g.setFont (cellFont);
    g.drawText (folderName (pathOfRow (rowNumber)), 2, 0, width - 4, height, juce::Justification::centredLeft, true);

    g.setColour (myLookAndFeelClass::lightgreyAt (25));
    g.fillRect (width - 1, 0, 1, height);
}

juce::String Favorites::getCellTooltip (int rowNumber, int)
{
    return "Favorites: " + pathOfRow (rowNumber);
}

//==============================================================================
void Favorites::refreshRows (bool keepSelection)
{
    // While the rows are rebuilt, selection changes must not set a root or ask a question.
    selectionHandlingEnabled = false;
    const int selected = table.getSelectedRow();

    // Going to zero rows first makes the table forget its rows, then take the new count.
    numRows = 0;
    table.updateContent();
    numRows = owner->processor->favorites->size();
    table.updateContent();

    // The selection is restored by index, so it lands on whichever path now holds that index.
    if (keepSelection && selected >= 0)
        table.selectRow (selected);

    selectionHandlingEnabled = true;
}

void Favorites::selectedRowsChanged (int lastRowSelected)
{
    // A negative row means nothing is selected.
    if (! selectionHandlingEnabled || lastRowSelected < 0)
        return;

    auto& proc = *owner->processor;
    const auto path = pathOfRow (lastRowSelected);

    // Only an absolute path to a folder that still exists becomes the root.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
    {
        {
            const juce::ScopedLock sl (proc.stateLock);
            proc.selectedFavFolder = path;
        }

        owner->setRootFolder (path);
        return;
    }

    // A folder that is gone leaves the tree empty whatever the answer.
    owner->clearTree();

    // While the browser is being built there is no window to ask in.
    if (owner->constructing)
        return;

    // The question returns at once; the SafePointer turns null if the list is deleted before the
    // answer.
    juce::Component::SafePointer<FavoritesTableClass> self (this);
    // Answer 1 is "Select Folder".
    proc.askMessage ("Folder not exists", "Maybe, it was renamed or removed outside of this plugin",
                     "Select Folder", "Cancel", {},
                     [self, path] (int answer)
                     {
                         if (self != nullptr && answer == 1)
                             self->replaceVanishedFavorite (path);
                     });
}

void Favorites::replaceVanishedFavorite (const juce::String& oldPath)
{
    auto* processor = owner->processor;
    juce::Component::SafePointer<FavoritesTableClass> self (this);

    // The chooser starts in the home folder and answers through its callback; an empty File means
    // nothing was chosen.
    platform::FolderChooser::current().chooseFolder (
        processor->getActiveEditor(), "Select Folder", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
        [self, processor, oldPath] (const juce::File& chosen)
        {
            // The browser (and with it this list) may have been closed while the chooser was open.
            if (self == nullptr || chosen == juce::File())
                return;

            const auto newPath = chosen.getFullPathName();

            // A folder already in the list is refused, leaving the old entry as it is.
            if (processor->isFavorite (newPath))
            {
                processor->showMessage ("Already in Favorites", {}, "Ok");
                return;
            }

            // The new folder first: when it cannot be stored the old entry stays (the catalogue
            // has shown its alert), rather than both being gone.
            if (! processor->addFavorite (newPath))
                return;

            // The old entry leaves the catalogue and the in-memory list, and the new one is added
            // at the end, not in the old place.
            processor->removeFavorite (oldPath);
            processor->favorites->removeString (oldPath);
            processor->favorites->add (newPath);

            // With nothing selected the tree keeps its cleared state until the user picks a row.
            self->table.deselectAllRows();
            self->refreshRows (false);
        });
}

//==============================================================================
juce::PopupMenu Favorites::contextMenu()
{
    juce::PopupMenu menu;
    // The menu uses the processor's look and feel, so it matches the plug-in.
    menu.setLookAndFeel (owner->processor->lookAndFeel.get());
    menu.addItem (removeItem, "Remove from Favorites");
    menu.addSeparator();
    // The item ids are fixed, so runMenuCommandFor can tell the choices apart.
    menu.addItem (showInFileManagerItem, "Show in Explorer");
    return menu;
}

void Favorites::cellClicked (int rowNumber, int, const juce::MouseEvent& e)
{
    // Only a popup-menu click, such as a right click, acts here; a plain click selects through the
    // table.
    if (! e.mods.isPopupMenu())
        return;

    // The row is known by its folder: the list may change before the choice arrives. The menu
    // (at the mouse) closes with nothing chosen when the list goes.
    juce::Component::SafePointer<FavoritesTableClass> self (this);
    const auto path = pathOfRow (rowNumber);
    // The deletion check makes the menu close when this list is deleted.
    const auto options = juce::PopupMenu::Options().withDeletionCheck (*this);

    // Zero means the menu was dismissed with nothing chosen.
    Veil::showMenu (*this, contextMenu(), options, [self, path] (int chosen)
    {
        if (self != nullptr && chosen != 0)
            self->runMenuCommandFor (path, chosen);
    });

    shownMenu.follow();
}

void Favorites::runMenuCommand (int row, int itemId)
{
    // The row is turned into its path now, at the moment of the call.
    runMenuCommandFor (pathOfRow (row), itemId);
}

void Favorites::runMenuCommandFor (const juce::String& path, int itemId)
{
    // A stale choice, made for a path removed since the menu opened, does nothing.
    if (path.isEmpty() || ! owner->processor->favorites->contains (path))
        return;

    if (itemId == showInFileManagerItem)
    {
        // Only an absolute path is passed to the file manager.
        if (juce::File::isAbsolutePath (path))
            owner->processor->showInFileManager (juce::File (path));
    }
    else if (itemId == removeItem)
    {
        // Removal waits for a confirmation.
        removeFavoriteAfterAsking (path);
    }
}

void Favorites::removeFavoriteAfterAsking (const juce::String& path)
{
    auto* processor = owner->processor;
    juce::Component::SafePointer<FavoritesTableClass> self (this);

    processor->askMessage ("Remove \"" + path + "\" from Favorites?", {}, "Confirm", "Cancel", {},
                           [self, path] (int answer)
                           {
                               // Answer 1 is "Confirm".
                               if (self != nullptr && answer == 1)
                                   self->removeFavorite (path);
                           });
}

void Favorites::removeFavorite (const juce::String& path)
{
    auto* processor = owner->processor;
    // The entry goes from the catalogue first, then from the in-memory list that the table reads.
    processor->removeFavorite (path);
    processor->favorites->removeString (path);

    // The rows are rebuilt as in refreshRows, without keeping any selection.
    selectionHandlingEnabled = false;
    numRows = 0;
    table.updateContent();
    numRows = processor->favorites->size();
    table.updateContent();

    // With the list empty, no folder is remembered for the next opening.
    if (processor->favorites->isEmpty())
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->selectedFavFolder = {};
    }

    // The tree is cleared after any removal, whichever folder it showed.
    owner->clearTree();
    selectionHandlingEnabled = true;
}
