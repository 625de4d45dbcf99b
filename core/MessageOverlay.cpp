#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
    const juce::Colour lightgrey { 0xffd3d3d3 };
    const juce::Colour whitesmoke { 0xfff5f5f5 };
    // A one-line text's area; each further line adds the font's height.
    constexpr int lineHeight = 35;
    // Margins, the gap between the texts and the row of buttons: the height beyond the texts.
    constexpr int fixedHeight = 100;
    // What the box leaves free of the veil above and below it.
    constexpr int veilMargin = 10;
    constexpr const char* ellipsis = "...";

    int pitchOf (const juce::Font& font)
    {
        return (int) std::ceil (font.getHeight());
    }

    int areaHeight (int lines, const juce::Font& font)
    {
        return lineHeight + (juce::jmax (1, lines) - 1) * pitchOf (font);
    }

    bool fits (const juce::String& text, const juce::Font& font, float width)
    {
        return font.getStringWidthFloat (text) <= width;
    }

    // The most characters of the text, from its start, that fit; at least one.
    int fittingLength (const juce::String& text, const juce::Font& font, float width)
    {
        int low = 1, high = text.length();

        while (low < high)
        {
            const int middle = (low + high + 1) / 2;

            if (fits (text.substring (0, middle), font, width))
                low = middle;
            else
                high = middle - 1;
        }

        return low;
    }

    // Head and tail of a word that is too wide, its middle given up for "...": a path keeps
    // where it starts and the file it names.
    juce::String shortenedInTheMiddle (const juce::String& word, const juce::Font& font, float width)
    {
        auto shortened = [&word] (int kept)
        {
            return word.substring (0, kept / 2) + ellipsis + word.substring (word.length() - (kept - kept / 2));
        };

        int low = 0, high = word.length() - 1;

        while (low < high)
        {
            const int middle = (low + high + 1) / 2;

            if (fits (shortened (middle), font, width))
                low = middle;
            else
                high = middle - 1;
        }

        return shortened (low);
    }

    // The last line kept says that more followed.
    void cutAfterLast (juce::StringArray& lines, int count, const juce::Font& font, float width)
    {
        lines.removeRange (count, lines.size() - count);
        auto last = lines[count - 1].trimEnd();

        while (last.isNotEmpty() && ! fits (last + ellipsis, font, width))
            last = last.dropLastCharacters (1).trimEnd();

        lines.set (count - 1, last + ellipsis);
    }

    void drawLines (juce::Graphics& g, const juce::StringArray& lines, const juce::Font& font,
                    juce::Rectangle<int> area)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        g.setFont (font);

        const int pitch = pitchOf (font);
        const int top = area.getY() + (area.getHeight() - lines.size() * pitch) / 2;

        for (int i = 0; i < lines.size(); ++i)
            g.drawSingleLineText (lines[i], area.getCentreX(), top + i * pitch + juce::roundToInt (font.getAscent()),
                                  juce::Justification::horizontallyCentred);
    }
}

MessageClass::MessageClass (SablecordAudioProcessor* p, const juce::String& title, const juce::String& message,
                            const juce::String& firstText, const juce::String& secondText, const juce::String& thirdText)
    : titleText (title), messageText (message), processor (p)
{
    layOut (std::numeric_limits<int>::max());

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
}

MessageClass::~MessageClass()
{
    for (auto* button : { &firstButton, &secondButton, &thirdButton })
        button->removeListener (this);

    // A question nobody answered counts as Cancel: its asker hears 0 and does nothing.
    if (question && ! answered && processor != nullptr && onAnswer != nullptr)
        processor->callOnMessageThread ([unanswered = onAnswer] { unanswered (0); });
}

juce::StringArray MessageClass::linesOf (const juce::String& text, const juce::Font& font, float width,
                                         bool shortenLongWords)
{
    juce::StringArray lines;
    auto paragraphs = juce::StringArray::fromLines (text);

    // Nothing to say is still a line.
    if (paragraphs.isEmpty())
        paragraphs.add ({});

    for (auto& paragraph : paragraphs)
    {
        // Split at single spaces: a path's double space stays as it is.
        juce::StringArray words;
        words.addTokens (paragraph.trim(), " ", {});
        juce::String line;
        bool lineStarted = false;

        for (auto word : words)
        {
            if (shortenLongWords && ! fits (word, font, width))
                word = shortenedInTheMiddle (word, font, width);

            const auto joined = lineStarted ? line + " " + word : word;

            if (fits (joined, font, width))
            {
                line = joined;
                lineStarted = true;
                continue;
            }

            if (lineStarted)
                lines.add (line);

            line = {};
            lineStarted = false;

            if (word.isEmpty())
                continue;

            // Wider than the box: broken after its last separator in the line, unless that
            // leaves most of the line empty.
            while (! fits (word, font, width))
            {
                auto cut = fittingLength (word, font, width);
                const auto separator = word.substring (0, cut).lastIndexOfAnyOf ("/\\-_.,");

                if (separator + 1 > cut / 2)
                    cut = separator + 1;

                lines.add (word.substring (0, cut));
                word = word.substring (cut);
            }

            line = word;
            lineStarted = true;
        }

        lines.add (line);
    }

    return lines;
}

int MessageClass::linesFor (const juce::String& text, const juce::Font& font, float width)
{
    return linesOf (text, font, width).size();
}

void MessageClass::layOut (int room)
{
    const auto tFont = titleFont(), mFont = messageFont();

    titleLineTexts = linesOf (titleText, tFont, textWidth);
    messageLineTexts = linesOf (messageText, mFont, textWidth);

    auto heightNeeded = [&]
    {
        return areaHeight (titleLineTexts.size(), tFont) + areaHeight (messageLineTexts.size(), mFont) + fixedHeight;
    };

    if (heightNeeded() > room)
    {
        titleLineTexts = linesOf (titleText, tFont, textWidth, true);
        messageLineTexts = linesOf (messageText, mFont, textWidth, true);
    }

    // Past the room of the editor the message gives up its last lines first, then the title.
    while (heightNeeded() > room && messageLineTexts.size() > 1)
        cutAfterLast (messageLineTexts, messageLineTexts.size() - 1, mFont, textWidth);

    while (heightNeeded() > room && titleLineTexts.size() > 1)
        cutAfterLast (titleLineTexts, titleLineTexts.size() - 1, tFont, textWidth);

    titleLines = titleLineTexts.size();
    titleHeight = areaHeight (titleLines, tFont);
    messageLines = messageLineTexts.size();
    messageHeight = areaHeight (messageLines, mFont);
    boxHeight = messageHeight + titleHeight + fixedHeight;
}

int MessageClass::buttonWidthFor (const juce::String& text)
{
    return juce::jmax (100, 5 * text.length() + 10);
}

void MessageClass::resized()
{
    // The box grows with its text as far as the editor it covers lets it.
    if (! getLocalBounds().isEmpty())
        layOut (getHeight() - 2 * veilMargin);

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

    // Each text in its own area, line by line as laid out: nothing reaches the other or the buttons.
    g.setColour (whitesmoke);
    drawLines (g, titleLineTexts, titleFont(), { bx + 10, by + 10, 430, titleHeight });
    drawLines (g, messageLineTexts, messageFont(), { bx + 10, by + titleHeight + 30, 430, messageHeight });
}

void MessageClass::buttonClicked (juce::Button* button)
{
    auto answer = button == &firstButton ? 1 : button == &secondButton ? 2 : 3;

    // One answer only: a second click on the hiding box is not a second answer.
    if (answered)
        return;

    answered = true;

    if (processor != nullptr && onAnswer != nullptr)
        processor->callOnMessageThread ([reply = onAnswer, answer] { reply (answer); });

    // Notices held while this box waited come next, after its caller has had the answer.
    if (processor != nullptr)
        processor->callOnMessageThread ([owner = processor] { owner->showHeldNotices(); });

    // The keys go back to where they were before the box came (the table, a dialog's field);
    // what waited for the box to end comes after the answer and the notices.
    end();
}
