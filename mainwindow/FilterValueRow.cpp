/*
 * One tick row of the filter panel. The constructor puts the attribute id in the button's name and
 * the value in its caption. buttonClicked reads them back to add the value to the processor's
 * selection or remove it, then asks the owning panel for a rebuild.
 */
#include "mainwindow/FilterValueRow.h"
#include "core/PluginProcessor.h"
#include "mainwindow/FilterPanel.h"

myBooleanPropertyComponent::myBooleanPropertyComponent (bool ticked, const juce::String& buttonName,
                                                        const juce::String& caption, SablecordAudioProcessor* p,
                                                        myFilterAttributesClass* o)
    : juce::PropertyComponent (buttonName, 18), processor (p), owner (o)
{
    addAndMakeVisible (button);
    button.setName (buttonName);
    button.setButtonText (caption);
    button.setTooltip (caption);
    button.setToggleState (ticked, juce::dontSendNotification);
    button.setClickingTogglesState (true);
    button.addListener (this);
}

myBooleanPropertyComponent::~myBooleanPropertyComponent()
{
    button.removeListener (this);
}

// "genre_3" gives "genre"; a name with no "_" is returned whole.
juce::String myBooleanPropertyComponent::attIdOf (const juce::String& buttonName)
{
    return buttonName.containsChar ('_') ? buttonName.upToLastOccurrenceOf ("_", false, false) : buttonName;
}

juce::String myBooleanPropertyComponent::valueOf (const juce::String& caption)
{
    // "rock (12)" gives "rock"; only the last " (" is cut, so "a (b) (3)" gives "a (b)".
    return caption.contains (" (") ? caption.upToLastOccurrenceOf (" (", false, false) : caption;
}

void myBooleanPropertyComponent::buttonClicked (juce::Button*)
{
    auto& p = *processor;
    const auto attId = attIdOf (button.getName());
    const auto value = valueOf (button.getButtonText());
    // The button toggles before this runs, so this is the new state: ticked adds the value,
    // unticked removes it.
    const bool ticked = button.getToggleState();

    {
        const juce::ScopedLock sl (p.stateLock);
        bool hasGroup = false;

        for (auto* group : p.filterSelections)
            if ((*group)[0] == attId)
                hasGroup = true;

        // Without a group for the attribute the selection is left as it is, but the flags below
        // are still set.
        if (hasGroup)
        {
            // The selection state holds each value once, under its key; the mirror follows it.
            p.updateFilterSelection (ticked ? "newatt" : "remove_att", value, attId);
            p.mirrorFilterSelections();
        }

        p.searchString = {};
    }

    p.fromSearch = false;
    p.searchNeedsRefresh = true;
    p.filtersNeedRefresh = true;
    p.tableNeedsRefresh = true;

    // The rebuild deletes this row: it waits until the button has finished its click.
    owner->postRebuild();
}
