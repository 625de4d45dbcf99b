#include "mainwindow/SearchBar.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"

#include "BinaryData.h"

namespace
{
    juce::String storedSearchText (SablecordAudioProcessor& p)
    {
        const juce::ScopedLock sl (p.stateLock);
        return p.searchString;
    }
}

//==============================================================================
SearchFilterClass::filterComboBoxClass::filterComboBoxClass (SablecordAudioProcessor* processor, SearchFilterClass* o)
    : owner (o)
{
    addItem ("All attributes", 1);

    // Every searchable attribute takes the next id; one without a name adds no item.
    int nextId = 2;

    for (auto* attribute : processor->attributeRows)
    {
        if ((*attribute)[7] != "1")
            continue;

        const auto name = (*attribute)[1];

        if (name.isNotEmpty())
            addItem (name, nextId);

        ++nextId;
    }

    addListener (this);
    setWantsKeyboardFocus (false);
    setEditableText (false);

    juce::String chosen;
    {
        const juce::ScopedLock sl (processor->stateLock);
        chosen = processor->selectedSearch;
    }

    // The last item of that text stays selected; its notification arrives after construction.
    for (int i = 0; i < getNumItems(); ++i)
        if (getItemText (i) == chosen)
            setSelectedItemIndex (i, juce::sendNotificationAsync);
}

SearchFilterClass::filterComboBoxClass::~filterComboBoxClass()
{
    removeListener (this);
}

void SearchFilterClass::filterComboBoxClass::comboBoxChanged (juce::ComboBox*)
{
    owner->attributeChoiceChanged = true;
}

//==============================================================================
void SearchFilterClass::SearchField::focusGained (FocusChangeType cause)
{
    setSelectAllWhenFocused (cause == focusChangedByMouseClick || cause == focusChangedByTabKey);
    juce::TextEditor::focusGained (cause);
    setSelectAllWhenFocused (true);
}

//==============================================================================
SearchFilterClass::SearchFilterClass (SablecordAudioProcessor* p)
    : processor (p)
{
    startTimer (refreshPeriodMs);
    attributeChoiceChanged = false;

    const auto storedText = storedSearchText (*processor);

    // The font first: a text editor gives its font only to text added afterwards.
    addAndMakeVisible (searchEditor);
    searchEditor.setFont (juce::Font (15.0f));
    searchEditor.setText (storedText, true);
    searchEditor.setTextToShowWhenEmpty ("enter searching text... ", juce::Colour (myLookAndFeelClass::dimLightgrey));
    searchEditor.setSelectAllWhenFocused (true);
    searchEditor.setColour (juce::TextEditor::textColourId, juce::Colour (myLookAndFeelClass::lightgrey));
    searchEditor.setColour (juce::TextEditor::backgroundColourId, myLookAndFeelClass::lightgreyAt (25));
    searchEditor.setColour (juce::TextEditor::outlineColourId, myLookAndFeelClass::lightgreyAt (0));
    searchEditor.setColour (juce::TextEditor::focusedOutlineColourId, myLookAndFeelClass::lightgreyAt (0));
    searchEditor.addListener (this);

    attributeCombo = std::make_unique<filterComboBoxClass> (processor, this);
    addAndMakeVisible (*attributeCombo);

    // The SEARCH caption: a button without listener, so a click does nothing.
    searchIcon = std::make_unique<juce::DrawableButton> ("btnPlay", juce::DrawableButton::ImageRaw);
    juce::DrawableImage caption;
    caption.setImage (juce::ImageCache::getFromMemory (BinaryData::search_caption_png, BinaryData::search_caption_pngSize));
    searchIcon->setImages (&caption);
    addAndMakeVisible (*searchIcon);

    addAndMakeVisible (resetButton);
    resetButton.setName ("btnReset");
    resetButton.addListener (this);
    resetButton.setButtonText ("reset");
    showResetButton (storedText.isNotEmpty());
}

SearchFilterClass::~SearchFilterClass()
{
    stopTimer();
    searchEditor.removeListener (this);
    resetButton.removeListener (this);
    attributeCombo.reset();
    searchIcon.reset();
}

void SearchFilterClass::showResetButton (bool shown)
{
    resetButton.setVisible (shown);
    resetButton.setEnabled (shown);
}

//==============================================================================
void SearchFilterClass::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    auto& p = *processor;
    const auto trimmed = editor.getText().trim();
    editor.setText (trimmed, true);

    if (trimmed == storedSearchText (p) && ! attributeChoiceChanged)
        return;

    attributeChoiceChanged = false;

    const auto cleaned = SablecordAudioProcessor::sanitizeName (editor.getText());
    p.runSearch (attributeCombo->getText(), attributeCombo->getSelectedId() == 1, cleaned);
    editor.setText (cleaned, true);

    // A reset asked for before this run must not empty the field under the search now in
    // force; the attribute list it may have asked for is read again here.
    if (p.searchNeedsRefresh)
    {
        rebuildAttributeChoice();
        p.searchNeedsRefresh = false;
    }

    showResetButton (cleaned.isNotEmpty());
    resized();
}

void SearchFilterClass::buttonClicked (juce::Button* button)
{
    if (button != &resetButton)
        return;

    // An empty run: with a stored search this keeps search mode on, so every row shows.
    searchEditor.setText ({}, true);
    textEditorReturnKeyPressed (searchEditor);
    juce::Component::unfocusAllComponents();
    showResetButton (false);
    resized();
}

void SearchFilterClass::timerCallback()
{
    auto& p = *processor;

    // A job pumping the message loop may have been started from a view this would rebuild.
    if (p.modalJobsRunning.load() > 0)
        return;

    if (! p.searchNeedsRefresh || p.filtersNeedRefresh)
        return;

    // The field shows the search in force: none after the filter panel ended it, the running
    // one when only the attribute list changed.
    rebuildAttributeChoice();
    const auto storedText = storedSearchText (p);
    searchEditor.setText (storedText, true);
    showResetButton (storedText.isNotEmpty());
    resized();
    p.searchNeedsRefresh = false;
}

void SearchFilterClass::followAttributeRename (const juce::String& oldName, const juce::String& newName)
{
    auto& combo = *attributeCombo;
    // Read first: the box counts its item as chosen only while it shows the item's text.
    const auto chosen = combo.getSelectedId();

    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i) == oldName)
            combo.changeItemText (combo.getItemId (i), newName);

    // Choosing it again shows its new text.
    combo.setSelectedId (chosen, juce::dontSendNotification);
}

void SearchFilterClass::rebuildAttributeChoice()
{
    attributeCombo = std::make_unique<filterComboBoxClass> (processor, this);
    addAndMakeVisible (*attributeCombo);
}

//==============================================================================
void SearchFilterClass::resized()
{
    const int w = getWidth();

    searchIcon->setBounds (2, 3, 41, 20);
    attributeCombo->setBounds (45, 0, (int) (w * 0.3), 23);
    // The field reaches 5 pixels past the bar; the reset button lies over its right end.
    searchEditor.setBounds ((int) (w * 0.3 + 5 + 45), 0, (int) (w * 0.7 - 45), 23);

    if (resetButton.isVisible())
        resetButton.setBounds (w - 50, 0, 50, 23);
}
