#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The veil and progress box shown over the editor while a background job runs.
class ProgressBarContainerClass : public juce::Component,
                                  public juce::Button::Listener
{
public:
    // The box centred on the veil: the job title, and a bar with its percentage while a
    // fraction is known.
    class ProgressBarStateClass : public juce::Component,
                                  public juce::Button::Listener
    {
    public:
        explicit ProgressBarStateClass (ProgressBarContainerClass& owner);

        void paint (juce::Graphics&) override;
        void resized() override {}
        void buttonClicked (juce::Button*) override {}

        // A bar is drawn only for a fraction strictly between 0 and 1.01; busy jobs
        // (negative progress) and finished ones show the title alone.
        static bool showsBar (double progress);
        static int barFillWidth (double progress);
        static juce::String percentText (double progress);

        ProgressBarContainerClass* owner;
        double progress = 0.01;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressBarStateClass)
    };

    ProgressBarContainerClass();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}

    // While the job runs the veil has the keys, so nothing typed reaches the window behind;
    // afterwards they go back to what had them.
    void takeKeys();
    void giveKeysBack();
    bool keyPressed (const juce::KeyPress&) override { return true; }
    bool keyStateChanged (bool) override { return true; }

    static constexpr int boxWidth = 370;
    static constexpr int boxHeight = 150;

    juce::String title;
    ProgressBarStateClass box { *this };

private:
    juce::Component::SafePointer<juce::Component> focusBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressBarContainerClass)
};
