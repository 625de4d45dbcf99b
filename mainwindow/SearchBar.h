#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SablecordAudioProcessor;

// The one-line search bar over the main table: the attribute to search (or all of them),
// the search text, run with Return, and a "reset" button that empties the search.
// A search clears every filter selection and flags the views for a rebuild.
class SearchFilterClass : public juce::Component,
                          public juce::Timer,
                          public juce::TextEditor::Listener,
                          public juce::Button::Listener
{
public:
    explicit SearchFilterClass (SablecordAudioProcessor* processor);
    ~SearchFilterClass() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;
    // A reset asked for by another view (the filter panel, the Attributes Manager).
    void timerCallback() override;

    void resized() override;
    void paint (juce::Graphics&) override {}

    // An attribute renamed in the catalogue: its entry takes the new name at once, and what is
    // chosen in the list stays chosen.
    void followAttributeRename (const juce::String& oldName, const juce::String& newName);

    // The choice of attribute: "All attributes" (id 1), then each searchable attribute.
    class filterComboBoxClass : public juce::ComboBox,
                                public juce::ComboBox::Listener
    {
    public:
        filterComboBoxClass (SablecordAudioProcessor* processor, SearchFilterClass* owner);
        ~filterComboBoxClass() override;

        void comboBoxChanged (juce::ComboBox*) override;

        SearchFilterClass* owner;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (filterComboBoxClass)
    };

    // The search text. A click or Tab into it selects what it holds; keys given back to it (after
    // something put up over the window, or with the window's focus) keep its caret, so typing
    // goes on where the user left off.
    class SearchField : public juce::TextEditor
    {
    public:
        void focusGained (FocusChangeType cause) override;
    };

    static constexpr int refreshPeriodMs = 5000;

    bool attributeChoiceChanged = false;
    SablecordAudioProcessor* processor;
    SearchField searchEditor;
    std::unique_ptr<juce::DrawableButton> searchIcon;
    juce::TextButton resetButton;
    std::unique_ptr<filterComboBoxClass> attributeCombo;

private:
    void showResetButton (bool shown);
    // A new combo box on the searchable attributes as they are now, with the stored choice.
    void rebuildAttributeChoice();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchFilterClass)
};
