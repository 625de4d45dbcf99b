#pragma once

#include "dialogs/FileBrowser.h"

// The favourite folders above the file browser's tree, shown while "Favorites" is on.
// Choosing a row shows its folder in the tree; the right button offers "Remove from Favorites"
// and "Show in Explorer"; a vanished folder can be replaced by another one. Nothing waits for
// the menu or a question: their callbacks check that the list and the favourite still exist.
//
// It shows the processor's favorites, which the catalogue's favoritesTable fills.
class myFileTreeClass::FavoritesTableClass : public juce::Component,
                                             public juce::ComponentListener,
                                             public juce::Button::Listener,
                                             public juce::TableListBoxModel,
                                             public juce::ChangeBroadcaster,
                                             public juce::ChangeListener
{
public:
    explicit FavoritesTableClass (myFileTreeClass* owner);
    ~FavoritesTableClass() override;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    juce::String getCellTooltip (int rowNumber, int columnId) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void sortOrderChanged (int, bool) override {}
    void deleteKeyPressed (int) override {}
    void returnKeyPressed (int) override {}

    // The row count again from the favourites; keepSelection selects the selected row again.
    void refreshRows (bool keepSelection);

    // The right button's menu for a row and what its items do, for the favourite in that row
    // now or for a favourite's folder (nothing when it is no favourite any more). Remove asks
    // first and returns at once.
    enum MenuItem { showInFileManagerItem = 1, removeItem = 2 };
    juce::PopupMenu contextMenu();
    void runMenuCommand (int row, int itemId);
    void runMenuCommandFor (const juce::String& path, int itemId);

    // What a favourite's row shows: the folder's name, or the whole path for "/".
    static juce::String folderName (const juce::String& path);

    myFileTreeClass* owner;
    bool selectionHandlingEnabled = false;
    juce::TableListBox table;
    int numRows = 0;
    juce::Font cellFont { 15.0f, juce::Font::plain };

private:
    MenuClosedWithOwner shownMenu;

    juce::String pathOfRow (int row) const;
    void replaceVanishedFavorite (const juce::String& oldPath);
    void removeFavoriteAfterAsking (const juce::String& path);
    void removeFavorite (const juce::String& path);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoritesTableClass)
};
