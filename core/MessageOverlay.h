#pragma once

#include "core/Veil.h"

#include <functional>

class SablecordAudioProcessor;

// The message overlay: a veil over the editor with a centred box holding a bold title,
// a message and one to three buttons. Made only by SablecordAudioProcessor::showMessage. It has
// the keys while it is up, a notice as a question.
class MessageClass : public Veil,
                     public juce::Button::Listener
{
public:
    MessageClass (SablecordAudioProcessor* processor, const juce::String& title, const juce::String& message,
                  const juce::String& firstText, const juce::String& secondText, const juce::String& thirdText);
    ~MessageClass() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Layout rules, shared with the tests. The lines a text takes at this font and width, as
    // drawn: each line break starts a line, each paragraph wraps at its spaces, and a word wider
    // than the width (a path) wraps after a '/' where it can, or loses its middle when asked to.
    static juce::StringArray linesOf (const juce::String& text, const juce::Font& font, float width,
                                      bool shortenLongWords = false);
    static int linesFor (const juce::String& text, const juce::Font& font, float width);
    static int buttonWidthFor (const juce::String& text);
    static juce::Font titleFont() { return juce::Font (18.0f, juce::Font::bold); }
    static juce::Font messageFont() { return juce::Font (15.0f, juce::Font::bold); }
    static constexpr float textWidth = 430.0f;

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
    // The lines drawn, as laid out for the room the veil gives.
    juce::StringArray titleLineTexts, messageLineTexts;
    SablecordAudioProcessor* processor;
    // Gets the button's number on the message thread, after the click, with this box possibly
    // gone.
    std::function<void (int)> onAnswer;
    // A question (SablecordAudioProcessor::askMessage): going without a click (a newer message,
    // the editor closed) answers 0 once.
    bool question = false;

    bool awaitsAnswer() const { return question && ! answered && isVisible(); }

private:
    // Lays the texts out for a box at most this high: it grows with its lines, and only a box
    // that would not fit shortens long words, then drops the last lines.
    void layOut (int room);

    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageClass)
};
