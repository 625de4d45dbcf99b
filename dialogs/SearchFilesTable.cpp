/*
 * Shows the processor's missingFiles rows in a two-column table, red or green by whether each was
 * found, with a count of the files still missing. Select Folder first opens a folder chooser, then
 * starts a SearchingMissingFilesThread behind a progress bar. When the search finishes, and both
 * this window and the editor remain, showFound lowers the count and reloads the rows. Close clears
 * the rows and closes the dialog through the container's hidden button. numRows is kept apart from
 * missingFiles.size(), so the table can be made to drop and then rebuild its rows.
 */
#include "dialogs/SearchFilesTable.h"
#include "catalogue/ComposedText.h"
#include "catalogue/TableRowSorter.h"
#include "core/PluginProcessor.h"
#include "core/SearchingMissingFilesThread.h"
#include "platform/FolderChooser.h"
#include "dialogs/MissingFilesWindow.h"
#include "mainwindow/LookAndFeel.h"

using Look = myLookAndFeelClass;

SearchFilesTableClass::SearchFilesTableClass (SablecordAudioProcessor* p, SearchFiles_Container_Class* c)
    : processor (p), container (c)
{
    // A snapshot of the row count; the table only learns of new rows when numRows changes and
    // updateContent runs.
    numRows = processor->missingFiles.size();
    // Every row counts as missing when the window opens.
    missingCount = numRows;

    addAndMakeVisible (table);

    for (auto* button : { &selectFolderButton, &closeButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setAlwaysOnTop (true);
        button->setColour (juce::TextButton::buttonColourId, Look::lightgreyAt (25));
    }

    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, Look::lightgreyAt (25));

    auto& header = table.getHeader();
    const int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                            | juce::TableHeaderComponent::sortable;
    // Column ids 1 and 2 read row entries 0 and 1 through cellText's columnId - 1.
    header.addColumn ("Fullpath", 1, 730, 730, 2500, columnFlags);
    header.addColumn ("Status", 2, 50, 50, 50, columnFlags);
    header.setColour (juce::TableHeaderComponent::textColourId, Look::colour (Look::whitesmoke));
    header.setColour (juce::TableHeaderComponent::outlineColourId, Look::lightgreyAt (25));
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    header.setPopupMenuActive (false);
    table.setHeaderHeight (18);
    table.setRowHeight (18);

    addAndMakeVisible (countLabel);
    countLabel.setText (countText (missingCount), juce::dontSendNotification);

    cellFont.setHorizontalScale (1.0f);
    // This is a process-wide Font setting: text is no longer squeezed horizontally to fit, and
    // drawText's ellipsis shortens it instead.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
}

SearchFilesTableClass::~SearchFilesTableClass()
{
    selectFolderButton.removeListener (this);
    closeButton.removeListener (this);
    table.setModel (nullptr);
}

juce::String SearchFilesTableClass::countText (int missing)
{
    // For example, 1 gives "1 missing file" and 0 gives "0 missing files".
    return juce::String (missing) + " missing file" + (missing == 1 ? "" : "s");
}

void SearchFilesTableClass::paint (juce::Graphics& g)
{
    g.setColour (Look::lightgreyAt (153));
    g.drawRect (0, 0, windowWidth, windowHeight, 1);
    g.setColour (juce::Colours::black);
    g.fillRect (1, 1, windowWidth - 2, windowHeight - 2);
    g.setColour (Look::lightgreyAt (25));
    // Grey strips behind the buttons (y 345 to 395) and behind the count label (y 5 to 25).
    g.fillRect (5, 345, 790, 50);
    g.fillRect (5, 5, 790, 20);
}

void SearchFilesTableClass::resized()
{
    countLabel.setBounds (360, 5, 100, 20);
    table.setBounds (5, 30, 790, 310);
    selectFolderButton.setBounds (180, 355, 150, 30);
    closeButton.setBounds (470, 355, 150, 30);
}

//==============================================================================
juce::String SearchFilesTableClass::cellText (int row, int columnId) const
{
    auto* line = processor->missingFiles[row];
    // A null row gives empty text rather than being read.
    return line != nullptr ? (*line)[columnId - 1] : juce::String();
}

int SearchFilesTableClass::getNumRows()
{
    return numRows;
}

void SearchFilesTableClass::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    auto* line = processor->missingFiles[rowNumber];

    if (line == nullptr)
        return;

    // Entry 2 holds "0" for a file not found (faint red) and anything else for found (green).
    g.fillAll ((*line)[2] == "0" ? juce::Colours::red.withAlpha ((juce::uint8) 25)
                                 : juce::Colours::green.withAlpha ((juce::uint8) 51));
}

void SearchFilesTableClass::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    // The path column is drawn lighter than the status column.
    g.setColour (Look::colour (columnId == 1 ? Look::lightgrey : Look::dimLightgrey));
    g.setFont (cellFont);
    g.drawText (composedtext::composed (cellText (rowNumber, columnId)), 2, 0, width - 4, height,
                juce::Justification::centredLeft, true);

    g.setColour (Look::lightgreyAt (25));
    // A 1px divider at each cell's right edge.
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* SearchFilesTableClass::refreshComponentForCell (int, int, bool, juce::Component* existing)
{
    // No cell uses a custom component, so any existing one is deleted.
    delete existing;
    return nullptr;
}

void SearchFilesTableClass::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Sorts the processor's rows in place; row indexes in the table refer to the new order
    // afterwards.
    sortRowsByColumn (processor->missingFiles, TableRowSorter (newSortColumnId, isForwards));
}

juce::String SearchFilesTableClass::getCellTooltip (int rowNumber, int columnId)
{
    const auto text = cellText (rowNumber, columnId);
    // For example, "Fullpath: " followed by the path; an empty cell gets no tooltip.
    return text.isEmpty() ? juce::String() : table.getHeader().getColumnName (columnId) + ": " + text;
}

//==============================================================================
void SearchFilesTableClass::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // The rows are cleared and numRows is zeroed before updateContent, so the table never asks
        // for rows that no longer exist.
        processor->missingFiles.clear();
        numRows = 0;
        table.updateContent();
        container->buttonClicked (&container->closeButton);
    }
    else if (button == &selectFolderButton)
    {
        searchFolder();
    }
}

void SearchFilesTableClass::searchFolder()
{
    // The chooser answers later and the job ends later; the host may close the editor (and
    // with it this window) meanwhile.
    juce::Component::SafePointer<SearchFilesTableClass> self (this);

    platform::FolderChooser::current().chooseFolder (processor->getActiveEditor(), "Selecting folder...", {},
                                                    [self] (const juce::File& chosen)
    {
        // An empty File means the chooser was cancelled.
        if (self != nullptr && chosen != juce::File())
            self->searchFolder (chosen);
    });
}

void SearchFilesTableClass::searchFolder (const juce::File& folder)
{
    juce::Component::SafePointer<SearchFilesTableClass> self (this);

    myThreadWithProgressBar::start (std::make_unique<SearchingMissingFilesThread> ("Searching, please wait...", processor, folder),
                                    [self] (SearchingMissingFilesThread& search, bool editorStillOpen)
                                    {
                                        // The result is shown only if the search actually ran and
                                        // both this window and the editor are still open.
                                        if (self != nullptr && editorStillOpen && search.searched())
                                            self->showFound (search.foundCount());
                                    });
}

void SearchFilesTableClass::showFound (int found)
{
    // The job changed the rows when it completed; now the view follows.
    missingCount = juce::jmax (0, missingCount - found);
    // Shrinking to zero first makes the table drop every row. The second updateContent then
    // rebuilds them at the new size from the changed data.
    numRows = 0;
    table.updateContent();
    numRows = processor->missingFiles.size();
    table.updateContent();
    table.repaint();
    countLabel.setText (countText (missingCount), juce::dontSendNotification);
}
