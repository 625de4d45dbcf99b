#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class SablecordAudioProcessor;

// The message overlay: a veil over the editor with a centred box holding a bold title,
// a message and one to three buttons. Made only by SablecordAudioProcessor::showMessage.
class MessageClass : public juce::Component,
                     public juce::Button::Listener
{
public:
    MessageClass (SablecordAudioProcessor* processor, const juce::String& title, const juce::String& message,
                  const juce::String& firstText, const juce::String& secondText, const juce::String& thirdText);
    ~MessageClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Layout rules, shared with the tests.
    static int linesFor (const juce::String& text, int charactersPerLine);
    static int buttonWidthFor (const juce::String& text);

    juce::String titleText;
    juce::String messageText;
    juce::TextButton firstButton, secondButton, thirdButton;
    juce::Component messageBoxArea;
    int buttonCount = 1;
    int boxHeight = 0;
    int boxWidth = 450;
    int titleHeight = 35;
    int titleLines = 1;
    int messageHeight = 35;
    int messageLines = 1;
    int firstButtonWidth = 100, secondButtonWidth = 100, thirdButtonWidth = 100;
    SablecordAudioProcessor* processor;
    // What had the keyboard focus when the box was made; it gets it back when the box is answered.
    juce::Component::SafePointer<juce::Component> focusBefore;
    // For a question nobody waits for in a loop: gets the button's number on the message
    // thread, after the click, with this box possibly gone.
    std::function<void (int)> onAnswer;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageClass)
};
