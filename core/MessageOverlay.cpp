#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"

namespace
{
    const juce::Colour lightgrey { 0xffd3d3d3 };
    const juce::Colour whitesmoke { 0xfff5f5f5 };
    constexpr int lineHeight = 35;
    constexpr int maxLines = 5;
}

MessageClass::MessageClass (SablecordAudioProcessor* p, const juce::String& title, const juce::String& message,
                            const juce::String& firstText, const juce::String& secondText, const juce::String& thirdText)
    : titleText (title), messageText (message), processor (p)
{
    titleLines = linesFor (title, 50);
    titleHeight = titleLines * lineHeight;
    messageLines = linesFor (message, 70);
    messageHeight = messageLines * lineHeight;

    firstButtonWidth = buttonWidthFor (firstText);
    secondButtonWidth = buttonWidthFor (secondText);
    thirdButtonWidth = buttonWidthFor (thirdText);

    buttonCount = 1;
    firstButton.setButtonText (firstText);

    if (thirdText.isEmpty() && secondText.isNotEmpty())
    {
        buttonCount = 2;
        secondButton.setButtonText (secondText);
    }

    if (thirdText.isNotEmpty())
    {
        buttonCount = 3;
        secondButton.setButtonText (secondText);
        thirdButton.setButtonText (thirdText);
    }

    boxWidth = 450;
    boxHeight = messageHeight + titleHeight + 100;

    addAndMakeVisible (messageBoxArea);

    // Buttons beyond the count keep an empty size, so they are never seen. They show no focus,
    // so a click leaves the keys where they were (Return must not press a hidden choice).
    for (auto* button : { &firstButton, &secondButton, &thirdButton })
    {
        messageBoxArea.addAndMakeVisible (button);
        button->addListener (this);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }

    focusBefore = juce::Component::getCurrentlyFocusedComponent();
}

MessageClass::~MessageClass()
{
    for (auto* button : { &firstButton, &secondButton, &thirdButton })
        button->removeListener (this);
}

int MessageClass::linesFor (const juce::String& text, int charactersPerLine)
{
    auto length = text.length();
    return length < charactersPerLine ? 1 : juce::jmin (maxLines, length / charactersPerLine + 1);
}

int MessageClass::buttonWidthFor (const juce::String& text)
{
    return juce::jmax (100, 5 * text.length() + 10);
}

void MessageClass::resized()
{
    const int w = boxWidth, h = boxHeight;
    const int w1 = firstButtonWidth, w2 = secondButtonWidth, w3 = thirdButtonWidth;
    const int y = h - 45;

    messageBoxArea.setBounds (getLocalBounds().withSizeKeepingCentre (w, h));

    if (buttonCount == 1)
    {
        firstButton.setBounds (w / 2 - w1 / 2, y, w1, 30);
    }
    else if (buttonCount == 2)
    {
        auto gap = (w - w1 - w2) / 3;
        firstButton.setBounds (gap, y, w1, 30);
        secondButton.setBounds (w1 + 2 * gap, y, w2, 30);
    }
    else
    {
        auto gap = (w - w3 - w1 - w2) / 4;
        firstButton.setBounds (gap, y, w1, 30);
        secondButton.setBounds (w1 + 2 * gap, y, w2, 30);
        thirdButton.setBounds (3 * gap + w1 + w2, y, w3, 30);
    }
}

void MessageClass::paint (juce::Graphics& g)
{
    const int h = boxHeight;
    const int bx = getWidth() / 2 - 225;
    const int by = getHeight() / 2 - h / 2;

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xb3));

    g.setColour (lightgrey.withAlpha ((juce::uint8) 0x99));
    g.drawRect (bx, by, 450, h, 1);

    g.setColour (juce::Colours::black);
    g.fillRect (bx + 1, by + 1, 448, h - 2);
    g.setColour (lightgrey.withAlpha ((juce::uint8) 0x19));
    g.fillRect (bx + 5, by + 5, 440, h - 10);

    g.setColour (whitesmoke);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawFittedText (titleText, bx + 10, by + 10, 430, titleHeight, juce::Justification::centred, titleLines);

    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawFittedText (messageText, bx + 10, by + titleHeight + 30, 430, messageHeight,
                      juce::Justification::centred, messageLines);
}

void MessageClass::buttonClicked (juce::Button* button)
{
    auto answer = button == &firstButton ? 1 : button == &secondButton ? 2 : 3;

    juce::Component::SafePointer<MessageClass> self (this);
    exitModalState (answer);

    if (self == nullptr)
        return;

    setVisible (false);
    setEnabled (false);

    // The keys go back to where they were before the box came (the table, a dialog's field).
    if (focusBefore != nullptr && focusBefore->isShowing() && ! focusBefore->hasKeyboardFocus (false))
        focusBefore->grabKeyboardFocus();

    if (processor != nullptr && onAnswer != nullptr)
        processor->callOnMessageThread ([answered = onAnswer, answer] { answered (answer); });

    // Notices held while this box waited come next, after its caller has had the answer.
    if (processor != nullptr)
        processor->callOnMessageThread ([owner = processor] { owner->showHeldNotices(); });
}
