/*
 * Checks, with the editor shown on the desktop and holding the system focus, that the veiled
 * dialogs keep the keys to themselves. The fixture builds a processor from a ready catalogue and
 * shows its editor; each test opens dialogs through the opener table, delivers keys with pressKey,
 * pumps the message loop and then reads the counters of recorders placed behind the veil or on the
 * editor. TearDown destroys the editor before the processor and restores the process-wide minimum
 * font scale that the dialogs' tables change.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "dialogs/AttributesManager.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/MissingFilesWindow.h"
#include "dialogs/NewFilesAttributePanel.h"
#include "dialogs/NewFilesDialog.h"
#include "dialogs/Preferences.h"
#include "support/EditorOnScreen.h"
#include "support/ReturnsAtOnce.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace
{
    using Opener = std::function<VeiledDialogContainer* (SablecordAudioProcessor&)>;

    // Built once and shared; addDialogs() picks entries by position, so the order here matters.
    const std::vector<std::pair<const char*, Opener>>& openers()
    {
        static const std::vector<std::pair<const char*, Opener>> all {
            { "missing files", [] (auto& p) { return openVeiledDialog (p, p.missingFilesWindow, "Search all missing files"); } },
            { "new files", [] (auto& p) { return p.openNewFilesDialog ("Adding new files"); } },
            { "attributes", [] (auto& p) { return openVeiledDialog (p, p.attributesManagerWindow, "Attributes Manager"); } },
            { "extensions", [] (auto& p) { return openVeiledDialog (p, p.extensionsManagerWindow, "Extensions Manager"); } },
            { "preferences", [] (auto& p) { return openVeiledDialog (p, p.preferencesWindow, "Preferences"); } },
        };
        return all;
    }

    // A window's "Add New ..." dialog: how to open the window, press its add button, find the
    // form and cancel it.
    struct AddDialogKind
    {
        const char* name;
        Opener open;
        std::function<void (VeiledDialogContainer&)> clickAddNew;
        std::function<juce::Component* (VeiledDialogContainer&)> form;
        std::function<void (VeiledDialogContainer&)> cancel;
    };

    // Makes the three actions from a pointer to the container's window member; each dynamic_cast
    // to a reference throws std::bad_cast if the dialog passed in is not a Container.
    template <class Container, class Window>
    AddDialogKind addDialogOf (const char* name, Opener open, Window Container::* window)
    {
        return { name, std::move (open),
                 [window] (VeiledDialogContainer& c) { auto& w = dynamic_cast<Container&> (c).*window; w.buttonClicked (&w.addNewButton); },
                 [window] (VeiledDialogContainer& c) { return (dynamic_cast<Container&> (c).*window).dialogPanel.get(); },
                 [window] (VeiledDialogContainer& c) { auto& w = dynamic_cast<Container&> (c).*window; w.buttonClicked (w.dialogCancelButton.get()); } };
    }

    const std::vector<AddDialogKind>& addDialogs()
    {
        // Indexes 2 and 3 of openers() are the attributes and extensions entries; reordering that
        // table would pair these with the wrong window.
        static const std::vector<AddDialogKind> all {
            addDialogOf ("attributes", openers()[2].second, &AttributesWindow_Container_Class::attributesWindow),
            addDialogOf ("extensions", openers()[3].second, &Extensions_Container_Class::fileFilterTable),
        };
        return all;
    }

    // Looks only at the form's direct children and returns the first text editor; null for a null
    // form or when none is found.
    juce::TextEditor* firstFieldOf (juce::Component* form)
    {
        if (form != nullptr)
            for (auto* child : form->getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                    return field;

        return nullptr;
    }

    // Something behind the veil that would act on keys: the table, the search field.
    struct KeyRecorder : juce::Component
    {
        // Without wanting focus, grabKeyboardFocus() would not land on this component and the
        // tests' first checks would fail.
        KeyRecorder() { setWantsKeyboardFocus (true); }
        // Consumes every key, so a key that reaches it goes no further; any count above zero means
        // the veil let it through.
        bool keyPressed (const juce::KeyPress&) override { ++presses; return true; }
        bool keyStateChanged (bool) override { ++changes; return true; }
        int presses = 0, changes = 0;
    };

    // Sees every key that bubbles up to the editor.
    struct EditorKeys : juce::KeyListener
    {
        // Returns false so the key keeps bubbling; the count only records that it got this far.
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { ++presses; return false; }
        int presses = 0;
    };
}

// Dialogs and the keyboard focus of a window on screen.
class DialogFocus : public ::testing::Test
{
protected:
    // An ASSERT here stops the test before its body runs, so the bodies can rely on a ready
    // database and a shown editor.
    void SetUp() override
    {
        processor = catalogue.makeProcessor();
        ASSERT_TRUE (processor->databaseReady);
        editor.reset (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        // Keys are delivered through the window's peer, so without system focus no test result
        // would mean anything.
        ASSERT_TRUE (editor->getPeer()->isFocused()) << "the test window could not take the focus";
    }

    // The editor is reset first, so it is destroyed while the processor it came from still exists.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        // The dialog's tables set this for the whole process; later tests expect the default.
        juce::Font::setDefaultMinimumHorizontalScaleFactor (defaultMinimumScale);
    }

    // Sends a key through the window, as the system would deliver it.
    void press (const juce::KeyPress& key)
    {
        testsupport::pressKey (*editor, key);
    }

    // Read when the fixture is constructed, before any dialog has changed it, so TearDown puts
    // back the true default.
    const float defaultMinimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// First proves the recorder hears a key at all, then repeats the veil check for every dialog in
// the opener table.
TEST_F (DialogFocus, KeysNeverReachWhatTheVeilCovers)
{
    KeyRecorder behind;
    EditorKeys editorKeys;
    editor->addAndMakeVisible (behind);
    behind.setBounds (20, 20, 100, 30);
    editor->addKeyListener (&editorKeys);

    behind.grabKeyboardFocus();
    ASSERT_TRUE (behind.hasKeyboardFocus (false)) << "the test window could not take the focus";
    press (juce::KeyPress ('a'));
    ASSERT_EQ (behind.presses, 1);

    for (auto& [name, open] : openers())
    {
        SCOPED_TRACE (name);
        behind.grabKeyboardFocus();
        // Counters are reset for each dialog, so a failure is reported under that dialog's trace
        // name.
        behind.presses = behind.changes = 0;
        editorKeys.presses = 0;

        auto* container = open (*processor);
        pump (20);
        // True includes children: the focus only has to be somewhere inside the container.
        EXPECT_TRUE (container->hasKeyboardFocus (true));

        const juce::KeyPress keys[] = { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::spaceKey),
                                        juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::downKey),
                                        juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::F5Key) };
        for (auto& key : keys)
            press (key);

        // Focus taken behind the veil while it is open (a timer of the table, the window
        // regaining focus) comes back to the dialog.
        behind.grabKeyboardFocus();
        pump (50);
        EXPECT_TRUE (container->hasKeyboardFocus (true));
        press (juce::KeyPress ('b'));

        EXPECT_EQ (behind.presses, 0);
        EXPECT_EQ (behind.changes, 0);
        EXPECT_EQ (editorKeys.presses, 0);

        // Each dialog is closed before the next opens, so only one veil is up at a time.
        container->buttonClicked (&container->closeButton);
    }

    // Closed dialogs leave the keys to the window again.
    behind.grabKeyboardFocus();
    press (juce::KeyPress ('c'));
    // The last round reset presses to 0, so the single 'c' gives exactly 1 once every dialog is
    // closed.
    EXPECT_EQ (behind.presses, 1);
    editor->removeKeyListener (&editorKeys);
}

TEST_F (DialogFocus, KeysTheDialogsOwnControlsLeaveStopAtTheContainer)
{
    EditorKeys editorKeys;
    editor->addKeyListener (&editorKeys);

    auto* container = processor->openNewFilesDialog ("Adding new files");
    // Focus sits on a control inside the dialog; 'q' and F5 are keys that control leaves
    // unhandled, and they must not bubble past the container to the editor.
    auto& list = processor->newFilesWindow->newFilesTable.fileList;
    list.grabKeyboardFocus();
    ASSERT_TRUE (list.hasKeyboardFocus (true));

    press (juce::KeyPress ('q'));
    press (juce::KeyPress (juce::KeyPress::F5Key));
    EXPECT_EQ (editorKeys.presses, 0);
    EXPECT_TRUE (container->hasKeyboardFocus (true));
    editor->removeKeyListener (&editorKeys);
}

TEST_F (DialogFocus, ClosingTheUpperDialogHandsTheKeysToTheOneBelow)
{
    // The new-files dialog opens above the preferences; closing the upper one must hand the focus
    // to the lower one, not to the editor.
    auto* preferences = openVeiledDialog (*processor, processor->preferencesWindow, "Preferences");
    auto* newFiles = processor->openNewFilesDialog ("Adding new files");
    pump (20);
    EXPECT_TRUE (newFiles->hasKeyboardFocus (true));

    newFiles->buttonClicked (&newFiles->closeButton);
    pump (50);
    EXPECT_TRUE (preferences->hasKeyboardFocus (true));
}

// The file name line of the new-files dialog: Return keeps the typing, leaving it throws it away.
TEST_F (DialogFocus, AFileNameIsKeptOnReturnAndDroppedWhenTheFocusLeaves)
{
    TempFolder folder;
    processor->loadAttributes();
    // The dialog's list holds one entry, a string array whose first item is the file's full path;
    // the checks below read that item.
    processor->newFiles.add (new juce::StringArray (writeSineWav (folder.file ("a.wav"), 0.05).getFullPathName()));
    processor->openNewFilesDialog ("Adding new files");
    auto& dialog = processor->newFilesWindow->newFilesTable;
    pump (100);   // the panel's columns settle, which rebuilds its cells once

    auto startTyping = [&] (const juce::String& text)
    {
        // Column id 2 of row 0, the only file's row. EXPECT rather than ASSERT so the lambda can
        // return quietly; an ASSERT inside it would leave only the lambda, not the test.
        auto* cell = dynamic_cast<juce::Label*> (dialog.attributePanel->table.getCellComponent (2, 0));
        EXPECT_NE (cell, nullptr);
        if (cell == nullptr)
            return;

        cell->showEditor();
        ASSERT_NE (cell->getCurrentTextEditor(), nullptr);
        cell->getCurrentTextEditor()->setText (text, false);
        EXPECT_TRUE (cell->getCurrentTextEditor()->hasKeyboardFocus (false));
    };

    startTyping ("left");
    // Moving the focus to the file list abandons "left": the file keeps its name and the stored
    // path is unchanged.
    dialog.fileList.grabKeyboardFocus();
    pump (50);
    EXPECT_TRUE (folder.file ("a.wav").existsAsFile());
    EXPECT_EQ ((*processor->newFiles[0])[0], folder.file ("a.wav").getFullPathName());

    startTyping ("kept");
    // Return commits "kept"; the rename happens asynchronously, so the test waits until the new
    // file exists, up to 1000.
    press (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return folder.file ("kept.wav").existsAsFile(); }, 1000);
    EXPECT_TRUE (folder.file ("kept.wav").existsAsFile());
    EXPECT_EQ ((*processor->newFiles[0])[0], folder.file ("kept.wav").getFullPathName());
}

TEST_F (DialogFocus, TabMovesBetweenTheDialogsOwnControlsOnly)
{
    KeyRecorder behind;
    editor->addAndMakeVisible (behind);
    behind.setBounds (20, 20, 100, 30);

    auto* container = processor->openNewFilesDialog ("Adding new files");
    pump (20);
    juce::Array<juce::Component*> visited;

    // Twelve tabs, each checked to stay inside the container; at least two distinct stops show the
    // focus really moves rather than sticking.
    for (int i = 0; i < 12; ++i)
    {
        press (juce::KeyPress (juce::KeyPress::tabKey));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        EXPECT_TRUE (container->isParentOf (focused));
        visited.addIfNotAlreadyThere (focused);
    }

    EXPECT_GE (visited.size(), 2);
    // Tab must never reach the recorder behind the veil either.
    EXPECT_EQ (behind.presses, 0);
}

// The add dialogs are not modal: the keys typed while one is up go to its name field, and none
// reaches the window behind, also after the focus was taken behind the veil.
TEST_F (DialogFocus, KeysTypedWhileAnAddDialogIsUpReachOnlyTheDialog)
{
    KeyRecorder behind;
    EditorKeys editorKeys;
    editor->addAndMakeVisible (behind);
    behind.setBounds (20, 20, 100, 30);
    editor->addKeyListener (&editorKeys);

    // Each kind is opened, its form raised with the add button, typed into, and then cancelled and
    // closed before the next kind.
    for (auto& kind : addDialogs())
    {
        SCOPED_TRACE (kind.name);
        behind.grabKeyboardFocus();
        behind.presses = behind.changes = 0;
        editorKeys.presses = 0;

        auto* container = kind.open (*processor);
        pump (20);

        // The click returns with the form up and its name field taking the keys.
        ASSERT_TRUE (returnsWithItUp ([&] { kind.clickAddNew (*container); },
                                      [&]
                                      {
                                          // The condition the click must leave behind: the form
                                          // shown and its first text field focused.
                                          auto* form = kind.form (*container);
                                          auto* field = firstFieldOf (form);
                                          return form != nullptr && form->isShowing() && field != nullptr
                                                 && field->hasKeyboardFocus (false);
                                      },
                                      [&] { kind.cancel (*container); }));

        auto* field = firstFieldOf (kind.form (*container));

        // Each key carries its character as text, so the field receives "kit".
        for (auto c : { 'k', 'i', 't' })
            press (juce::KeyPress (c, {}, (juce::juce_wchar) c));

        // None of these keys may close the form or change the field; Return and Escape included,
        // since the form is checked as still showing.
        for (auto code : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::downKey,
                           juce::KeyPress::F5Key, juce::KeyPress::deleteKey })
            press (juce::KeyPress (code));

        // Focus taken behind the veil comes back to the dialog.
        behind.grabKeyboardFocus();
        pump (50);
        EXPECT_TRUE (container->hasKeyboardFocus (true));
        // The field must still read "kit" afterwards, so this 's' must reach neither the field nor
        // anything behind the veil.
        press (juce::KeyPress ('s', {}, 's'));

        EXPECT_EQ (field->getText(), "kit");
        EXPECT_TRUE (kind.form (*container)->isShowing());
        EXPECT_EQ (behind.presses, 0);
        EXPECT_EQ (behind.changes, 0);
        EXPECT_EQ (editorKeys.presses, 0);

        // The form is cancelled before the container is closed, so each round ends with no form
        // left open.
        kind.cancel (*container);
        container->buttonClicked (&container->closeButton);
    }

    editor->removeKeyListener (&editorKeys);
}
