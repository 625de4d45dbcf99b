/*
 * Tests the veiled dialog containers that the processor opens over its editor. Each container
 * fills the editor, draws a dark veil, and centres one inner window of a fixed size, while a
 * hidden close button hides and disables it. The kinds() table pairs each dialog's opener with the
 * processor member that should then own the container, so one test can check geometry and resizing
 * for every kind. The other tests check that the veil takes clicks meant for the editor behind it,
 * that reopening a kind replaces its window, that later dialogs stack in front, and that
 * destroying the editor removes every dialog.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "dialogs/AttributesManager.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/MissingFilesWindow.h"
#include "dialogs/NewFilesDialog.h"
#include "dialogs/Preferences.h"
#include "support/EditorOnScreen.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace
{
    // One dialog kind: a trace name, its inner window's expected size, how to open it, and how to
    // read back the processor member that should own the opened container.
    struct Kind
    {
        const char* name;
        int width, height;
        std::function<VeiledDialogContainer* (SablecordAudioProcessor&)> open;
        // Casts the member to juce::Component* so it can be compared directly with the container
        // that open returned.
        std::function<juce::Component* (SablecordAudioProcessor&)> member;
    };

    // Built once on first use and shared by every test; the generic lambdas take the processor by
    // auto&.
    const std::vector<Kind>& kinds()
    {
        static const std::vector<Kind> all {
            { "missing files", 800, 400,
              [] (auto& p) { return openVeiledDialog (p, p.missingFilesWindow, "Search all missing files"); },
              [] (auto& p) { return (juce::Component*) p.missingFilesWindow.get(); } },
            { "new files", 600, 500,
              [] (auto& p) { return p.openNewFilesDialog ("Adding new files"); },
              [] (auto& p) { return (juce::Component*) p.newFilesWindow.get(); } },
            { "attributes", 360, 470,
              [] (auto& p) { return openVeiledDialog (p, p.attributesManagerWindow, "Attributes Manager"); },
              [] (auto& p) { return (juce::Component*) p.attributesManagerWindow.get(); } },
            { "extensions", 360, 400,
              [] (auto& p) { return openVeiledDialog (p, p.extensionsManagerWindow, "Extensions Manager"); },
              [] (auto& p) { return (juce::Component*) p.extensionsManagerWindow.get(); } },
            { "preferences", 500, 260,
              [] (auto& p) { return openVeiledDialog (p, p.preferencesWindow, "Preferences"); },
              [] (auto& p) { return (juce::Component*) p.preferencesWindow.get(); } },
        };
        return all;
    }

    // Assumes the container's only children are its close button and the inner window, so the
    // first child that is not the button is returned; gives nullptr if the button is the only
    // child.
    juce::Component* innerWindowOf (VeiledDialogContainer& container)
    {
        for (auto* child : container.getChildren())
            if (child != &container.closeButton)
                return child;

        return nullptr;
    }
}

class VeiledDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = catalogue.makeProcessor();
        ASSERT_TRUE (processor->databaseReady);
        // The editor must be on the desktop before dialogs open, because the tests read bounds,
        // hit-tests and snapshots from it.
        editor.reset (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
    }

    void TearDown() override
    {
        // The editor is released before the processor that created it.
        editor.reset();
        processor.reset();
        // The dialog's tables set this for the whole process; later tests expect the default.
        juce::Font::setDefaultMinimumHorizontalScaleFactor (defaultMinimumScale);
    }

    // Initialised when the fixture is constructed, before SetUp, so it keeps the value from before
    // any dialog's table changes it.
    const float defaultMinimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (VeiledDialogs, EachKindCoversTheEditorWithItsInnerWindowCentred)
{
    for (auto& kind : kinds())
    {
        SCOPED_TRACE (kind.name);
        editor->setSize (1100, 700);

        auto* container = kind.open (*processor);
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (kind.member (*processor), container);
        EXPECT_EQ (container->getParentComponent(), editor.get());
        EXPECT_TRUE (container->isVisible());
        EXPECT_TRUE (container->isEnabled());
        EXPECT_EQ (container->getBounds(), editor->getLocalBounds());
        EXPECT_FALSE (container->closeButton.isVisible());
        EXPECT_TRUE (container->closeButton.getButtonText().isEmpty());

        auto* inner = innerWindowOf (*container);
        ASSERT_NE (inner, nullptr);
        EXPECT_TRUE (inner->isVisible());
        // The editor is 1100 by 700, so the centre is (550, 350); for example, the 800 by 400
        // missing files window lands at (150, 150).
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (550 - kind.width / 2, 350 - kind.height / 2, kind.width, kind.height));

        // The veil: black at alpha 179 outside the inner window.
        auto veil = container->createComponentSnapshot ({ 0, 0, 4, 4 }, false, 1.0f);
        EXPECT_EQ (veil.getPixelAt (1, 1).getAlpha(), 0xb3);
        EXPECT_EQ (veil.getPixelAt (1, 1).getRed(), 0);

        // The editor's resize takes the dialog along.
        editor->setSize (1301, 801);
        EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (0, 0, 1301, 801));
        // 1301 / 2 truncates to 650, so the 500 by 260 preferences window lands at (400, 270).
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (650 - kind.width / 2, 400 - kind.height / 2, kind.width, kind.height));

        // Narrower than the inner window: full size, centred, cut off on both sides.
        container->setBounds (0, 0, 300, 200);
        // In a 300-wide container the 800-wide window starts at x = 150 - 400 = -250.
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (150 - kind.width / 2, 100 - kind.height / 2, kind.width, kind.height));
        editor->setSize (1100, 700);

        // Closing only hides and disables the container; it stays the editor's child and the
        // processor's member.
        container->buttonClicked (&container->closeButton);
        EXPECT_FALSE (container->isVisible());
        EXPECT_FALSE (container->isEnabled());
        EXPECT_EQ (container->getParentComponent(), editor.get());
        EXPECT_EQ (kind.member (*processor), container);
    }
}

TEST_F (VeiledDialogs, TheVeilTakesTheClicksMeantForTheEditorBehind)
{
    juce::TextButton behind ("behind");
    editor->addAndMakeVisible (behind);
    behind.setBounds (20, 20, 100, 30);
    ASSERT_EQ (editor->getComponentAt (30, 30), &behind);

    auto* container = openVeiledDialog (*processor, processor->preferencesWindow, "Preferences");
    // The veil covers the whole editor, so the container itself is hit at (30, 30), while the
    // editor's centre lands on something inside it.
    EXPECT_EQ (editor->getComponentAt (30, 30), container);           // on the veil
    EXPECT_TRUE (container->isParentOf (editor->getComponentAt (550, 350)));

    // Any button but the hidden one is ignored.
    juce::TextButton other;
    container->buttonClicked (&other);
    EXPECT_TRUE (container->isVisible());

    container->buttonClicked (&container->closeButton);
    // A hidden, disabled container is skipped by hit-testing, so the button behind it gets the
    // click again.
    EXPECT_EQ (editor->getComponentAt (30, 30), &behind);             // closed: no input
}

TEST_F (VeiledDialogs, ReopeningBuildsANewWindowAndKindsStackInOrder)
{
    // The SafePointer turns null once its component is deleted, which shows whether reopening
    // destroyed the first window.
    juce::Component::SafePointer<VeiledDialogContainer> first (processor->openNewFilesDialog ("Adding new files"));
    first->buttonClicked (&first->closeButton);

    auto* preferences = openVeiledDialog (*processor, processor->preferencesWindow, "Preferences");
    auto* second = processor->openNewFilesDialog ("Adding new files from Library Folder");

    EXPECT_EQ (first, nullptr);                       // the earlier one of that kind is gone
    EXPECT_EQ (processor->newFilesWindow.get(), second);
    EXPECT_TRUE (second->isVisible());
    // A higher child index is in front, so the new files dialog opened later covers preferences.
    EXPECT_GT (editor->getIndexOfChildComponent (second), editor->getIndexOfChildComponent (preferences));
    EXPECT_TRUE (preferences->isVisible());

    juce::Component::SafePointer<VeiledDialogContainer> open (preferences);
    // Deleting the editor deletes its dialogs and clears the processor's members that held them.
    editor.reset();
    EXPECT_EQ (open, nullptr);
    EXPECT_EQ (processor->preferencesWindow, nullptr);
    EXPECT_EQ (processor->newFilesWindow, nullptr);

    editor.reset (processor->createEditorIfNeeded());
    for (auto* child : editor->getChildren())
        EXPECT_EQ (dynamic_cast<VeiledDialogContainer*> (child), nullptr);
}
