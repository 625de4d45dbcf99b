#pragma once

#include "core/Veil.h"

// The veil and progress box shown over the editor while a background job runs: it has the keys
// meanwhile, so nothing typed reaches the window behind.
class ProgressBarContainerClass : public Veil,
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

    static constexpr int boxWidth = 370;
    static constexpr int boxHeight = 150;

    juce::String title;
    ProgressBarStateClass box { *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressBarContainerClass)
};
