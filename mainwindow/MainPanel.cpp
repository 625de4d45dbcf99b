#include "mainwindow/MainPanel.h"
#include "mainwindow/AttributePanel.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/MainTableHeader.h"
#include "mainwindow/PreviewPlayer.h"
#include "mainwindow/TableLayout.h"

#include "BinaryData.h"

namespace
{
    const juce::Colour lightgrey (myLookAndFeelClass::lightgrey);

    constexpr int columnWidth = 100, columnMinimum = 50, columnMaximum = 500;
    // Visible, resizable, draggable, listed in the column menu, sortable.
    constexpr int columnFlags = 31;
    constexpr int keyboardHeight = 50;
}

TableDemoComponent::TableDemoComponent (SablecordAudioProcessor* p)
    : processor (p),
      table ({}, nullptr),
      cellFont (15.0f, juce::Font::plain),
      settingsButton (p),
      searchBar (p),
      columnResizer (&columnLayout, 2, false),
      panelResizer (&panelLayout, 1, true)
{
    auto& proc = *processor;

    logoImage.setImage (juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize));
    addAndMakeVisible (logoImage);
    addAndMakeVisible (versionLabel);
    versionLabel.setName ("ver");
    versionLabel.setText ("1.1.6", juce::dontSendNotification);

    table.addKeyListener (this);

    // The player belongs to the processor and outlives the panel; the first panel makes it.
    if (proc.thumbnailComp != nullptr)
    {
        addAndMakeVisible (*proc.thumbnailComp);
        proc.thumbnailComp->addChangeListener (this);
    }
    else
    {
        proc.thumbnailComp = std::make_unique<myThumbnailComp> (proc.formatManager, proc.transportSource, processor);
        addAndMakeVisible (*proc.thumbnailComp);
        proc.thumbnailComp->addChangeListener (this);

        juce::String path, duration;
        {
            const juce::ScopedLock sl (proc.stateLock);
            path = proc.currentFileInThumb;
            duration = proc.currentFileDuration;
        }

        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            openFileForPreview (juce::File (path), true, duration);
    }

    listenToKeyboardToggle();
    startTimer (refreshPeriodMs);
    shownRowCount = proc.shownRows.size();

    auto header = std::make_unique<myMainTableHeaderClass> (table);
    addAndMakeVisible (table);
    table.setModel (this);
    // First of the panel's: the window's keys go to the table by default.
    table.setExplicitFocusOrder (1);
    addAndMakeVisible (rightPanel);
    addAndMakeVisible (searchBar);
    settingsButton.setBounds (0, 8, 200, 22);

    // Each panel makes its own keyboard; the previous panel's goes.
    proc.keyboardComponent = std::make_unique<juce::MidiKeyboardComponent> (proc.keyboardState,
                                                                           juce::MidiKeyboardComponent::horizontalKeyboard);
    addAndMakeVisible (*proc.keyboardComponent);
    proc.keyboardComponent->setWantsKeyboardFocus (true);
    proc.keyboardComponent->setAvailableRange (24, 127);
    proc.keyboardComponent->setBounds (0, 0, 200, 50);
    proc.keyboardComponent->setVisible (proc.showKeys.load());

    addAndMakeVisible (columnResizer);
    addAndMakeVisible (panelResizer);

    const int tableSize = proc.midSizeBar2, playerSize = proc.midSizeBar;
    const int mainColumnSize = proc.rightSizeBar2, rightPanelSize = proc.rightSizeBar;
    columnLayout.setItemLayout (0, 27, 27, 27);
    columnLayout.setItemLayout (1, -0.5, -0.9, tableSize);
    columnLayout.setItemLayout (2, 5, 5, 5);
    columnLayout.setItemLayout (3, -0.1, -0.4, playerSize);
    keyboardItemSize = proc.showKeys ? keyboardHeight : 0;
    columnLayout.setItemLayout (4, keyboardItemSize, keyboardItemSize, keyboardItemSize);
    panelLayout.setItemLayout (0, 490, -0.9, mainColumnSize);
    panelLayout.setItemLayout (1, 5, 5, 5);
    panelLayout.setItemLayout (2, 200, -0.5, rightPanelSize);

    table.setHeader (std::move (header));
    table.setColour (juce::ListBox::backgroundColourId, myLookAndFeelClass::lightgreyAt (25));
    auto& tableHeader = table.getHeader();
    tableHeader.setColour (juce::TableHeaderComponent::textColourId, juce::Colour (myLookAndFeelClass::whitesmoke));
    tableHeader.setColour (juce::TableHeaderComponent::outlineColourId, myLookAndFeelClass::lightgreyAt (25));
    tableHeader.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    tableHeader.addListener (this);
    updateColumns();
    table.setHeaderHeight (18);
    table.setRowHeight (18);
    table.setMultipleSelectionEnabled (true);

    // Fitted text is cut, never squeezed.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    cellFont.setHorizontalScale (1.0f);

    rightPanel.addAndMakeVisible (settingsButton);
    selectionHandlingEnabled = true;
    // Nothing is selected yet: the rows a closed editor's panel showed (and took its comments
    // from) are not this selection's.
    proc.buildPropertyRows (0);
    rebuildAttributePanel();

    restoreSavedSelection();
    scrollRestorePending = true;
    // A host may save its project while the window is open or hidden: the scroll position is
    // stored as it changes (once the saved one has been restored).
    table.getVerticalScrollBar().addListener (this);
}

TableDemoComponent::~TableDemoComponent()
{
    auto& proc = *processor;
    stopTimer();

    if (keyboardToggle != nullptr)
        keyboardToggle->removeListener (this);

    table.getVerticalScrollBar().removeListener (this);
    storeLayoutSizes();

    const auto ids = storedIdsText (selectedCatalogueIds());

    const auto headerState = table.getHeader().toString();
    {
        const juce::ScopedLock sl (proc.stateLock);
        proc.selectedRowIds = ids;
        proc.tableHeaderState = headerState;
    }

    proc.verticalScroll = table.getVerticalPosition();

    if (proc.thumbnailComp != nullptr)
        proc.thumbnailComp->removeChangeListener (this);

    attributePanel.reset();
    table.getHeader().removeListener (this);
    table.removeKeyListener (this);
    table.setModel (nullptr);
}

void TableDemoComponent::scrollBarMoved (juce::ScrollBar*, double)
{
    if (! scrollRestorePending)
        processor->verticalScroll = table.getVerticalPosition();
}

void TableDemoComponent::storeLayoutSizes()
{
    auto& proc = *processor;

    // The player's height as shown (it takes what the layout left over), so the stored sizes
    // add up to the column and come back exactly.
    auto* player = proc.thumbnailComp.get();
    proc.midSizeBar2 = (int) columnLayout.getItemCurrentAbsoluteSize (1);
    proc.midSizeBar = player != nullptr && player->getParentComponent() == this
                          ? player->getHeight()
                          : (int) columnLayout.getItemCurrentAbsoluteSize (3);
    proc.rightSizeBar2 = (int) panelLayout.getItemCurrentAbsoluteSize (0);
    proc.rightSizeBar = (int) panelLayout.getItemCurrentAbsoluteSize (2);
}

void TableDemoComponent::listenToKeyboardToggle()
{
    auto* toggle = processor->keyboardToggleButton.get();

    if (toggle == keyboardToggle.getComponent())
        return;

    if (keyboardToggle != nullptr)
        keyboardToggle->removeListener (this);

    keyboardToggle = toggle;

    if (toggle != nullptr)
        toggle->addListener (this);
}

//==============================================================================
void TableDemoComponent::updateColumns()
{
    auto& proc = *processor;
    auto& header = table.getHeader();
    const auto& columns = *proc.mainTableColumns;
    headerColumnNames = columns;

    // Position 0 is the id, which no attribute describes: never a column.
    for (int i = 0; i < columns.size(); ++i)
    {
        for (auto* attribute : proc.attributeRows)
        {
            if ((*attribute)[0] != columns[i])
                continue;

            if ((*attribute)[5] == "1")
                header.addColumn ((*attribute)[1], i + 1, columnWidth, columnMinimum, columnMaximum, columnFlags);

            break;
        }
    }

    juce::String saved;
    {
        const juce::ScopedLock sl (proc.stateLock);
        saved = proc.tableHeaderState;
    }

    // The text may come from a host's chunk: the header restores the layout written again from
    // its numbers; a text that is no layout leaves the columns as they are.
    if (const auto layout = TableLayout::cleaned (saved, columnMinimum, columnMaximum))
        header.restoreFromString (*layout);
}

void TableDemoComponent::storeHeaderState()
{
    const auto state = table.getHeader().toString();
    const juce::ScopedLock sl (processor->stateLock);
    processor->tableHeaderState = state;
}

void TableDemoComponent::tableColumnsChanged (juce::TableHeaderComponent*)
{
    storeHeaderState();
}

void TableDemoComponent::tableColumnsResized (juce::TableHeaderComponent*)
{
    storeHeaderState();
}

void TableDemoComponent::tableSortOrderChanged (juce::TableHeaderComponent*)
{
    storeHeaderState();
}

void TableDemoComponent::tableColumnDraggingChanged (juce::TableHeaderComponent*, int columnIdNowBeingDragged)
{
    // 0: a column drag just ended.
    if (columnIdNowBeingDragged == 0)
        storeHeaderState();
}

void TableDemoComponent::rebuildAttributePanel()
{
    attributePanel = std::make_unique<TagTableComponent> (processor, this);
    rightPanel.addAndMakeVisible (*attributePanel);
    attributePanel->setBounds (0, 33, getWidth() - table.getWidth() - 5, getHeight() - 27);
}

//==============================================================================
void TableDemoComponent::buttonClicked (juce::Button* button)
{
    auto& proc = *processor;

    if (button == nullptr || button != proc.keyboardToggleButton.get())
        return;

    const bool show = button->getToggleState();

    if (proc.keyboardComponent != nullptr)
        proc.keyboardComponent->setVisible (show);

    proc.showKeys = show;
    resized();
}

//==============================================================================
void TableDemoComponent::resized()
{
    auto& proc = *processor;
    const int w = getWidth(), h = getHeight();

    table.setBounds (getLocalBounds());

    // Set only on a change: setting an item forgets its current size, and the sizes the user
    // dragged must keep adding up to the column's height.
    const bool keysShown = proc.showKeys;
    const int keyboardSize = keysShown ? keyboardHeight : 0;

    if (keyboardSize != keyboardItemSize)
    {
        keyboardItemSize = keyboardSize;
        columnLayout.setItemLayout (4, keyboardSize, keyboardSize, keyboardSize);
    }

    // The right column starts 6 pixels above the panel, level with the editor's top margin.
    juce::Component* panelItems[] = { nullptr, &panelResizer, &rightPanel };
    panelLayout.layOutComponents (panelItems, 3, 0, -6, w, h + 6, false, true);

    const int mainColumnWidth = w - (int) panelLayout.getItemCurrentAbsoluteSize (2);

    // Without the keyboard the player is the column's last item and reaches 5 pixels below
    // the panel, whatever the layout's rounding left over.
    juce::Component* columnItems[] = { &searchBar, &table, &columnResizer, proc.thumbnailComp.get(), proc.keyboardComponent.get() };
    columnLayout.layOutComponents (columnItems, keysShown ? 5 : 4, 0, 0, mainColumnWidth - 5, keysShown ? h : h + 5, true, true);

    // The layout can leave pixels over (its items have maximum sizes); they go to the player,
    // not to the keyboard, which stays 50 high.
    auto* player = proc.thumbnailComp.get();
    auto* keyboard = proc.keyboardComponent.get();

    if (keysShown && player != nullptr && keyboard != nullptr && player->getParentComponent() == this
        && keyboard->getHeight() > keyboardHeight)
    {
        const int surplus = keyboard->getHeight() - keyboardHeight;
        player->setSize (player->getWidth(), player->getHeight() + surplus);
        keyboard->setBounds (keyboard->getX(), keyboard->getY() + surplus, keyboard->getWidth(), keyboardHeight);
    }

    if (attributePanel != nullptr)
        attributePanel->setBounds (0, 33, w - table.getWidth() - 5, h - 27);

    // The sizes the user dragged go into the host's state at once.
    storeLayoutSizes();

    // A drawable takes back its own bounds whenever its parents change: place it by transform.
    logoImage.setTransformToFit ({ (float) (w - 135), 0.0f, 120.0f, 25.0f },
                                 juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop
                                     | juce::RectanglePlacement::doNotResize);
    // Right after the logo's name, its last digit clear of the panel's edge.
    versionLabel.setBounds (w - 27, 8, 27, 15);
}

juce::String TableDemoComponent::emptyTableText() const
{
    if (shownRowCount != 0)
        return {};

    return processor->allRows.isEmpty() ? "Drop files here" : "No files match with selected filters";
}

void TableDemoComponent::paint (juce::Graphics& g)
{
    const auto text = emptyTableText();

    if (text.isEmpty())
        return;

    g.setFont (15.0f);
    g.setColour (lightgrey.darker (0.4f));
    g.drawText (text, table.getBounds(), juce::Justification::centred, true);
}
