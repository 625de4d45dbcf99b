#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SablecordAudioProcessor;
class myFilterAttributesClass;

// One value of the filter panel: a tick box captioned "value (n)", named att_id + "_" + position.
// Ticking or unticking changes the filter selection and has the panel rebuild its rows,
// this one included, once the click has been handled.
class myBooleanPropertyComponent : public juce::PropertyComponent,
                                   public juce::Button::Listener
{
public:
    myBooleanPropertyComponent (bool ticked, const juce::String& buttonName, const juce::String& caption,
                                SablecordAudioProcessor* processor, myFilterAttributesClass* owner);
    ~myBooleanPropertyComponent() override;

    void refresh() override {}
    void buttonClicked (juce::Button*) override;
    // Rows are made while the panel may still be outside the window (a hidden tab, a window
    // being built) and laid out with the default look; the window's look places them anew.
    void lookAndFeelChanged() override { resized(); }

    // The attribute and the value a row's texts stand for: before the last "_" of the name,
    // before the last " (" of the caption.
    static juce::String attIdOf (const juce::String& buttonName);
    static juce::String valueOf (const juce::String& caption);

    SablecordAudioProcessor* processor;
    myFilterAttributesClass* owner;
    juce::ToggleButton button;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myBooleanPropertyComponent)
};
