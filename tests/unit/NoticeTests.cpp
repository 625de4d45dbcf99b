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
          [&]
          {
              const juce::String xml = "<ALLSTATES statedatabasepath=\"" + otherCatalogue + "\"/>";
              juce::MemoryOutputStream chunk;
              chunk.write ("VC2!", 4);
              chunk.writeInt ((int) xml.getNumBytesAsUTF8());
              chunk << xml;
              chunk.writeByte (0);
              processor->setStateInformation (chunk.getData(), (int) chunk.getDataSize());
          } },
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
    processor->showMessage ("Remove file?", {}, "Confirm", "Cancel");
    Alerts::showAsync (*processor, "Later notice", {});
    pump (50);
    EXPECT_EQ (shownTitle(), "Remove file?");

    juce::Timer::callAfterDelay (100, [this]
    {
        if (auto* box = shownBox())
            box->buttonClicked (&box->secondButton);
    });
    EXPECT_EQ (processor->waitForMessageAnswer(), 2);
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
