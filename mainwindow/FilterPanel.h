#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SablecordAudioProcessor;

// The "FILTERS" tab: one collapsible section per filterable attribute listing its values with
// their numbers of files as tick boxes; the ticked ones again in a "Selected" section with
// RESET and the AND/OR switch above. Its timer rebuilds everything when a view or a job
// flagged a change of the catalogue (filtersNeedRefresh); the main table and the search bar
// wait for that flag to clear. Its construction loads the catalogue a new window shows.
class myFilterAttributesClass : public juce::Component,
                                public juce::Button::Listener,
                                public juce::ChangeListener,
                                public juce::ChangeBroadcaster,
                                public juce::Timer
{
public:
    explicit myFilterAttributesClass (SablecordAudioProcessor* processor);
    ~myFilterAttributesClass() override;

    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    // Section headers of the sections panel (the panel listens to it and all inside it).
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void resized() override;
    void paint (juce::Graphics&) override;

    void buildFilterSections();
    juce::Array<juce::PropertyComponent*> buildValueToggles (const juce::StringArray& counts, const juce::String& attId);
    juce::Array<juce::PropertyComponent*> buildSelectedSection();

    // A value row was clicked: the rebuild runs after the click's handler has returned, since
    // it deletes the row.
    void postRebuild();

    // Whether attribute row number `position` (in loadAttributes order) can have a section.
    static bool isFilterablePosition (int position) noexcept;

    static constexpr int refreshPeriodMs = 1000;

    SablecordAudioProcessor* processor;
    std::unique_ptr<juce::PropertyPanel> sectionsPanel;
    std::unique_ptr<juce::PropertyPanel> selectedPanel;
    juce::TextButton resetButton;
    juce::TextButton logicalSwitch;
    juce::Label dividerLabel;

private:
    void makePanels();
    void restoreOpenness();
    void storeOpenness();
    void endTextSearch();
    void reassertPressedHeader();

    // The header pressed last and the openness its press chose, until the release and a
    // double click have passed (the framework's section would toggle itself on them).
    juce::String pressedHeader;
    bool pressedHeaderOpen = false;
    bool rebuildPosted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myFilterAttributesClass)
};
