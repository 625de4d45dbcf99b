#include <gtest/gtest.h>

#include "core/Alerts.h"
#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"
#include "mainwindow/PluginEditor.h"
#include "support/EditorOnScreen.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace
{
    // Restores a host's state chunk that names another catalogue, as a project saved elsewhere.
    void restoreStateNamingCatalogue (SablecordAudioProcessor& processor, const juce::String& path)
    {
        const juce::String xml = "<ALLSTATES statedatabasepath=\"" + path + "\"/>";
        juce::MemoryOutputStream chunk;
        chunk.write ("VC2!", 4);
        chunk.writeInt ((int) xml.getNumBytesAsUTF8());
        chunk << xml;
        chunk.writeByte (0);
        processor.setStateInformation (chunk.getData(), (int) chunk.getDataSize());
    }

    bool isBright (juce::Colour c) { return c.getBrightness() > 0.6f; }

    // Windows of ours on the desktop besides the editor (the framework's alerts are such windows).
    int otherDesktopWindows (const juce::Component* editor)
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor && c->isVisible())
                ++n;

        return n;
    }
}

// What the plug-in tells the user without waiting appears inside its editor, never in a window
// of its own that the host's window could hide.
class Notices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";

        processor = catalogue.makeProcessor();
        ASSERT_TRUE (processor->databaseReady);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    void openEditor (bool onScreen = true)
    {
        editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);

        if (onScreen)
            showOnDesktop (*editor);
    }

    // The notice box the editor shows, or nullptr.
    MessageClass* shownBox() const
    {
        auto* box = processor->messageBox.get();
        return box != nullptr && editor != nullptr && box->getParentComponent() == editor.get() && box->isShowing()
                   ? box : nullptr;
    }

    juce::String shownTitle() const
    {
        auto* box = shownBox();
        return box != nullptr ? box->titleText : juce::String ("<none>");
    }

    void answer()
    {
        auto* box = shownBox();
        ASSERT_NE (box, nullptr);
        box->buttonClicked (&box->firstButton);
        pump (50);
    }

    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
    std::unique_ptr<SablecordProcessorEditor> editor;
};

TEST_F (Notices, EachKindOfAlertIsShownInsideTheOpenEditor)
{
    openEditor();
    const auto otherCatalogue = catalogue.settings.home.file ("other.db").getFullPathName();

    const std::vector<std::pair<juce::String, std::function<void()>>> raisers {
        { "Larkspindleton uses \"Arial Unicode MS\" font",
          [&] { processor->fontAlertPending = true; processor->showFontAlertOnce(); } },
        { "Larkspindleton Database file was changed",
          [&] { restoreStateNamingCatalogue (*processor, otherCatalogue); } },
        { "Error adding to favorites",
          [&]
          {
              runSql (catalogue.databaseFile(), "DROP TABLE favoritesTable");
              processor->addFavorite ("/tmp");
          } },
    };

    for (auto& [title, raise] : raisers)
    {
        SCOPED_TRACE (title);
        raise();
        pumpUntil ([&] { return shownBox() != nullptr; }, 2000);

        EXPECT_TRUE (shownTitle().startsWith (title)) << shownTitle();
        EXPECT_EQ (otherDesktopWindows (editor.get()), 0);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        if (title.contains ("Database"))
            writeScreenshot (*editor, "notice-in-editor.png");

        answer();
        EXPECT_EQ (shownBox(), nullptr);
    }
}

TEST_F (Notices, AreHeldUntilAnEditorIsOnScreen)
{
    Alerts::showAsync (*processor, "First", "raised without an editor");
    pump (50);
    EXPECT_EQ (processor->messageBox, nullptr);

    // Made by the host but not shown yet (a host may hide the window instead of closing it).
    openEditor (false);
    Alerts::showAsync (*processor, "Second", {});
    pump (50);
    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_EQ (otherDesktopWindows (editor.get()), 0);

    showOnDesktop (*editor);
    pumpUntil ([&] { return shownBox() != nullptr; }, 2000);
    EXPECT_EQ (shownTitle(), "First");
    answer();
    pumpUntil ([&] { return shownBox() != nullptr; }, 2000);
    EXPECT_EQ (shownTitle(), "Second");
    answer();
    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_EQ (otherDesktopWindows (editor.get()), 0);
}

TEST_F (Notices, NeverTakeTheAnswerOfAQuestionAwayAndComeBackAfterOne)
{
    openEditor();

    // A notice raised while a question waits comes after its answer.
    int reply = -1;
    processor->askMessage ("Remove file?", {}, "Confirm", "Cancel", {}, [&] (int a) { reply = a; });
    Alerts::showAsync (*processor, "Later notice", {});
    pump (50);
    EXPECT_EQ (shownTitle(), "Remove file?");

    if (auto* box = shownBox())
        box->buttonClicked (&box->secondButton);

    pumpUntil ([&] { return reply >= 0; }, 2000);
    EXPECT_EQ (reply, 2);
    pumpUntil ([&] { return shownTitle() == "Later notice"; }, 2000);
    EXPECT_EQ (shownTitle(), "Later notice");

    // A question over an unanswered notice: the notice shows again once the question is answered.
    processor->showMessage ("Delete file?", {}, "Delete", "Cancel");
    EXPECT_EQ (shownTitle(), "Delete file?");
    answer();
    pumpUntil ([&] { return shownTitle() == "Later notice"; }, 2000);
    EXPECT_EQ (shownTitle(), "Later notice");
    answer();
    EXPECT_EQ (shownBox(), nullptr);
}

TEST_F (Notices, TheFontNoticeComesWithTheFirstEditorOnScreenOnly)
{
    processor->fontAlertPending = true;

    // A host that only asks for the editor's size (a scanner) gets no notice.
    openEditor (false);
    pump (200);
    EXPECT_EQ (processor->messageBox, nullptr);
    editor.reset();

    openEditor();
    pumpUntil ([&] { return shownBox() != nullptr; }, 2000);
    EXPECT_TRUE (shownTitle().startsWith ("Larkspindleton uses \"Arial Unicode MS\" font")) << shownTitle();
    EXPECT_EQ (otherDesktopWindows (editor.get()), 0);
    answer();

    editor.reset();
    openEditor();
    pump (300);
    EXPECT_EQ (shownBox(), nullptr);
}

// Notices of several paragraphs, one with a path far wider than the box: every line inside the
// box's text areas, none under or around the buttons.
TEST_F (Notices, SeveralParagraphsAndLongPathsAreShownWholeAboveTheButtons)
{
    openEditor();

    // A catalogue where users keep one, and one deep in a sample drive's folders.
    const juce::String usualCatalogue = "/home/musician/.local/share/Larkspindleton/Catalogues/studio.db";
    const auto deepCatalogue = "/media/musician/SampleDrive2026/Libraries/"
                               + juce::String::repeatedString ("VintageDrumMachines_Roland_TR808_TR909_Multisamples_24bit_96kHz/", 4)
                               + "CatalogueBackups/2026-12-01/LarkspindletonCatalogue.db";

    struct Case { const char* screenshot; std::function<void()> raise; };

    const Case cases[] = {
        { "notice-database-changed.png", [&] { restoreStateNamingCatalogue (*processor, usualCatalogue); } },
        { "notice-database-changed-long-path.png", [&] { restoreStateNamingCatalogue (*processor, deepCatalogue); } },
        { "notice-font.png", [&] { processor->fontAlertPending = true; processor->showFontAlertOnce(); } },
    };

    // The button as a box of one short line shows it, at the place it has in this box.
    auto buttonPixels = [this] (const juce::Image& shot)
    {
        auto* box = shownBox();
        return shot.getClippedImage (editor->getLocalArea (&box->firstButton, box->firstButton.getLocalBounds()))
                   .createCopy();
    };

    processor->showMessage ("Reference", "One line", "OK");
    const auto referenceButton = buttonPixels (editor->createComponentSnapshot (editor->getLocalBounds()));
    answer();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.screenshot);
        c.raise();
        pumpUntil ([&] { return shownBox() != nullptr; }, 2000);
        auto* box = shownBox();
        ASSERT_NE (box, nullptr);

        const auto shot = writeScreenshot (*editor, c.screenshot);
        ASSERT_TRUE (shot.isValid());

        // The box grew to hold its lines, and stays inside the editor.
        const auto area = editor->getLocalArea (&box->messageBoxArea, box->messageBoxArea.getLocalBounds());
        EXPECT_GT (area.getHeight(), 170);
        EXPECT_TRUE (editor->getLocalBounds().contains (area)) << area.toString();

        // Every line within the box's width, and all of the text in them.
        auto shownWhole = [] (const juce::StringArray& lines, const juce::String& text, const juce::Font& font)
        {
            for (auto& line : lines)
                if (font.getStringWidthFloat (line) > MessageClass::textWidth)
                    return false;

            return lines.joinIntoString ({}).removeCharacters (" \n") == text.removeCharacters (" \n");
        };

        EXPECT_TRUE (shownWhole (box->titleLineTexts, box->titleText, MessageClass::titleFont()));
        EXPECT_TRUE (shownWhole (box->messageLineTexts, box->messageText, MessageClass::messageFont()));

        // Text is drawn only in the title's and the message's areas.
        const juce::Rectangle<int> titleArea (area.getX() + 10, area.getY() + 10, 430, box->titleHeight);
        const juce::Rectangle<int> messageArea (area.getX() + 10, area.getY() + box->titleHeight + 30, 430,
                                                box->messageHeight);
        const auto buttonArea = editor->getLocalArea (&box->firstButton, box->firstButton.getLocalBounds());
        EXPECT_FALSE (messageArea.intersects (buttonArea));
        EXPECT_FALSE (messageArea.intersects (titleArea));

        int stray = 0;

        for (int y = area.getY() - 30; y < area.getBottom() + 30; ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (juce::isPositiveAndBelow (y, shot.getHeight()) && isBright (shot.getPixelAt (x, y))
                    && ! titleArea.contains (x, y) && ! messageArea.contains (x, y) && ! buttonArea.contains (x, y))
                    ++stray;

        EXPECT_EQ (stray, 0);

        // Nothing shows through or around the button.
        const auto button = buttonPixels (shot);
        ASSERT_EQ (button.getBounds(), referenceButton.getBounds());
        int differing = 0;

        for (int y = 0; y < button.getHeight(); ++y)
            for (int x = 0; x < button.getWidth(); ++x)
                differing += button.getPixelAt (x, y) != referenceButton.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);

        answer();
    }
}
