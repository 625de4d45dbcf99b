#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"
#include "dialogs/NewFilesDialog.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/PluginEditor.h"
#include "platform/FileUri.h"
#include "support/EditorOnScreen.h"
#include "support/ScriptedAnswers.h"
#include "support/TestSupport.h"

#include <unistd.h>

using namespace testsupport;

namespace
{
    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // drop/KICK.WAV, drop/a/b/c/deep.wav, drop/a/notes.txt, drop/.Trash/gone.wav, drop/loop -> drop
    struct DropTree
    {
        DropTree()
        {
            root = folder.file ("drop");
            root.getChildFile ("a/b/c").createDirectory();
            root.getChildFile (".Trash").createDirectory();
            writeSineWav (root.getChildFile ("KICK.WAV"), 0.05);
            writeSineWav (root.getChildFile ("a/b/c/deep.wav"), 0.05);
            root.getChildFile ("a/notes.txt").replaceWithText ("x");
            writeSineWav (root.getChildFile (".Trash/gone.wav"), 0.05);
            ::symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("a/loop").getFullPathName().toRawUTF8());
            root.getChildFile ("snare.xyz").replaceWithText ("x");
            root.getChildFile ("README").replaceWithText ("x");
        }

        juce::String path (const juce::String& relative) const { return root.getChildFile (relative).getFullPathName(); }

        TempFolder folder;
        juce::File root;
    };

    juce::StringArray relativeNames (const juce::Array<juce::File>& files, const juce::File& root)
    {
        juce::StringArray names;

        for (auto& f : files)
            names.add (f.getRelativePathFrom (root));

        return names;
    }
}

TEST (TableDrop, WhatADropAddsOrWhyItIsRefused)
{
    DropTree tree;
    const juce::String audio ("*.wav;*.mp3");

    struct Case
    {
        const char* name;
        juce::StringArray paths;
        juce::String wildcard;
        bool refused;
        juce::String extension;
        juce::StringArray added;
    };

    const Case cases[] = {
        { "folder: every depth, upper case, no trash, the loop ends", { tree.path ({}) }, audio, false, {},
          { "a/b/c/deep.wav", "KICK.WAV" } },
        { "a folder and a file in it give the file once", { tree.path ("KICK.WAV"), tree.path ({}) }, audio, false, {},
          { "KICK.WAV", "a/b/c/deep.wav" } },
        { "a missing path is skipped", { tree.path ("missing.wav"), tree.path ("KICK.WAV") }, audio, false, {},
          { "KICK.WAV" } },
        { "a refused file stops the whole drop, earlier files included",
          { tree.path ("KICK.WAV"), tree.path ("snare.xyz"), tree.path ("README") }, audio, true, ".xyz", {} },
        { "no extension names an empty one", { tree.path ("README") }, audio, true, "", {} },
        { "an empty wildcard refuses every file", { tree.path ("KICK.WAV") }, {}, true, ".WAV", {} },
        { "an empty wildcard finds nothing in folders", { tree.path ("a") }, {}, false, {}, {} },
    };

    for (auto& c : cases)
    {
        const auto result = TableDemoComponent::collectDroppedFiles (c.paths, c.wildcard);
        EXPECT_EQ (result.refused, c.refused) << c.name;
        EXPECT_EQ (result.extension, c.extension) << c.name;
        EXPECT_EQ (relativeNames (result.files, tree.root), c.added) << c.name;
    }

    EXPECT_EQ (TableDemoComponent::refusalMessage (".xyz"),
               "To be able to add these files, specify '.xyz' extension at Settings->Extensions Manager");
    EXPECT_EQ (TableDemoComponent::extensionOfPath ("/a.b/file"), "");
    EXPECT_EQ (TableDemoComponent::extensionOfPath ("/a/x.tar.gz"), ".gz");
}

//==============================================================================
namespace
{
    struct TableDropWindowTest : ::testing::Test
    {
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "needs a display";

            processor = catalogue.makeProcessor();
            ASSERT_TRUE (processor->databaseReady);
            processor->audioWildcard = "*.wav";
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditor()));
            showOnDesktop (*editor);
            answers = std::make_unique<ScriptedAnswers> (*processor);
        }

        void TearDown() override
        {
            answers.reset();
            editor.reset();
            processor.reset();
            // The table sets this for the whole process; later tests expect the default.
            juce::Font::setDefaultMinimumHorizontalScaleFactor (defaultMinimumScale);
        }

        const float defaultMinimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();

        // A drop on the table, and the add job it may start, to its end.
        void drop (const juce::StringArray& paths)
        {
            editor->mainPanel->filesDropped (paths, 10, 10);
            pumpUntil ([this] { return processor->runningJobs.empty(); }, 30000);
        }

        int catalogueRows()
        {
            return querySingleColumn (catalogue.databaseFile(), "SELECT COUNT(*) FROM mainTable")[0].getIntValue();
        }

        DropTree tree;
        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
        std::unique_ptr<SablecordProcessorEditor> editor;
        std::unique_ptr<ScriptedAnswers> answers;
    };
}

TEST_F (TableDropWindowTest, WithoutTheDialogADropIsAddedAtOnceEvenAfterADragOut)
{
    processor->newFilesDialog = "0";
    // What a drag out once left behind never swallows a drop.
    processor->acceptFileDrop = false;

    auto& panel = *editor->mainPanel;
    ASSERT_TRUE (panel.isInterestedInFileDrag ({ tree.path ({}) }));
    drop ({ tree.path ({}) });

    EXPECT_EQ (catalogueRows(), 2);
    EXPECT_TRUE (processor->newFiles.isEmpty());
    EXPECT_EQ (processor->newFilesWindow, nullptr);
    EXPECT_TRUE (processor->acceptFileDrop);

    pumpUntil ([this] { return ! processor->filtersNeedRefresh && ! processor->tableNeedsRefresh; }, 5000);
    EXPECT_EQ (processor->shownRows.size(), 2);
}

TEST_F (TableDropWindowTest, WithTheDialogADropOpensItWithTheFilesWaiting)
{
    processor->newFilesDialog = "1";
    drop ({ tree.path ("a/b"), tree.path ("KICK.WAV") });

    ASSERT_NE (processor->newFilesWindow, nullptr);
    EXPECT_TRUE (processor->newFilesWindow->isVisible());
    ASSERT_EQ (processor->newFiles.size(), 2);
    EXPECT_EQ ((*processor->newFiles[0])[0], tree.path ("a/b/c/deep.wav"));
    EXPECT_EQ ((*processor->newFiles[1])[0], tree.path ("KICK.WAV"));
    EXPECT_EQ (catalogueRows(), 0);
}

TEST_F (TableDropWindowTest, ARefusedDropShowsFilesNotAddedAndAddsNothing)
{
    processor->newFilesDialog = "0";
    drop ({ tree.path ("KICK.WAV"), tree.path ("snare.xyz") });
    pumpUntil ([this] { return processor->messageBox != nullptr && processor->messageBox->isVisible(); });

    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "Files not added");
    EXPECT_EQ (processor->messageBox->messageText,
               "To be able to add these files, specify '.xyz' extension at Settings->Extensions Manager");
    EXPECT_EQ (processor->messageBox->firstButton.getButtonText(), "Ok");
    EXPECT_EQ (catalogueRows(), 0);
    EXPECT_EQ (processor->newFilesWindow, nullptr);
}

// A drop returns while its files are added by the instance's job, the files waiting in newFiles
// until it has ended. The editor closed meanwhile, the add still ends whole; the instance
// destroyed meanwhile, it stops after a whole batch and the catalogue stays sound.
TEST_F (TableDropWindowTest, ADropReturnsWhileItsFilesAreAddedAndTheAddEndsWithoutTheEditor)
{
    processor->newFilesDialog = "0";

    enum class Then { stayOpen, closeEditor, destroyInstance };
    int rowsBefore = 0;

    for (const auto then : { Then::stayOpen, Then::closeEditor, Then::destroyInstance })
    {
        SCOPED_TRACE ((int) then);

        if (editor == nullptr)
        {
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditor()));
            showOnDesktop (*editor);
        }

        const auto dropped = tree.folder.file ("set" + juce::String ((int) then));
        ASSERT_TRUE (dropped.createDirectory());

        for (int i = 0; i < 3; ++i)
            writeSineWav (dropped.getChildFile ("take" + juce::String (i) + ".wav"), 0.02);

        editor->mainPanel->filesDropped ({ dropped.getFullPathName() }, 10, 10);
        EXPECT_EQ (processor->runningJobs.size(), 1u);

        // The walk's job hands the files to the add job, which reads them until it has ended.
        pumpUntil ([this] { return processor->newFiles.size() == 3; });
        EXPECT_EQ (processor->newFiles.size(), 3);
        EXPECT_EQ (processor->runningJobs.size(), 1u);

        switch (then)
        {
            case Then::stayOpen:
            case Then::closeEditor:
                if (then == Then::closeEditor)
                    editor.reset();

                pumpUntil ([this] { return processor->runningJobs.empty(); }, 30000);
                EXPECT_TRUE (processor->newFiles.isEmpty());
                EXPECT_EQ (catalogueRows(), rowsBefore + 3);
                break;

            case Then::destroyInstance:
                editor.reset();
                processor.reset();
                EXPECT_GE (catalogueRows(), rowsBefore);
                EXPECT_LE (catalogueRows(), rowsBefore + 3);
                EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "PRAGMA integrity_check"),
                           juce::StringArray ({ "ok" }));
                break;
        }

        rowsBefore = catalogueRows();
    }
}

// The add's report (here: a name it could not take) shows in the window the drop was made in;
// a window opened after that one closed never hears of it.
TEST_F (TableDropWindowTest, TheAddsReportShowsOnlyInTheWindowOfItsDrop)
{
    processor->newFilesDialog = "0";
    answers.reset();
    editor.reset();

    for (const bool closedMeanwhile : { false, true })
    {
        SCOPED_TRACE (closedMeanwhile ? "the window closed during the walk and the add" : "the window stayed open");
        editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
        showOnDesktop (*editor);
        processor->messageBox.reset();

        const auto dropped = tree.folder.file (closedMeanwhile ? "closed" : "open");
        ASSERT_TRUE (dropped.createDirectory());
        writeSineWav (dropped.getChildFile ("take.wav"), 0.02);
        const auto badName = dropped.getFullPathName().toStdString() + "/bad\xff.wav";
        ASSERT_EQ (::close (::open (badName.c_str(), O_CREAT | O_WRONLY, 0644)), 0);

        editor->mainPanel->filesDropped ({ dropped.getFullPathName() }, 10, 10);
        ASSERT_EQ (processor->runningJobs.size(), 1u);

        // Closed and opened again at once, while the walk (and the add after it) still runs.
        if (closedMeanwhile)
        {
            editor.reset();
            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
            showOnDesktop (*editor);
        }

        pumpUntil ([this] { return processor->runningJobs.empty(); }, 30000);
        pump (100);

        auto* box = processor->messageBox.get();
        const bool reportShown = box != nullptr && box->isVisible() && box->titleText.contains ("not valid UTF-8");
        EXPECT_EQ (reportShown, ! closedMeanwhile);
        // Without the dialog the files are added all the same, the window closed during the walk or not.
        EXPECT_EQ (catalogueRows(), closedMeanwhile ? 2 : 1);
        editor.reset();
    }
}

// The framework's XDND session cannot be driven headless from inside the test process, so the
// two callbacks it makes are driven directly: the drag's start and the question it asks when
// the pointer leaves the plug-in's windows.
TEST_F (TableDropWindowTest, SelectedRowsDraggedOutLeaveAsCopiesOfTheirFiles)
{
    processor->newFilesDialog = "0";
    drop ({ tree.path ({}) });
    pumpUntil ([this] { return ! processor->filtersNeedRefresh && ! processor->tableNeedsRefresh; }, 5000);

    auto& panel = *editor->mainPanel;
    ASSERT_EQ (panel.getNumRows(), 2);
    panel.table.selectRangeOfRows (0, 1);
    EXPECT_EQ (panel.getDragSourceDescription (panel.table.getSelectedRows()), juce::var (11));

    // The editor is the window's only drag container: the table's drags are the editor's.
    EXPECT_EQ (juce::DragAndDropContainer::findParentDragContainerFor (&panel.table),
               static_cast<juce::DragAndDropContainer*> (editor.get()));

    juce::DragAndDropTarget::SourceDetails details (juce::var (11), &panel.table, {});
    editor->dragOperationStarted (details);

    juce::StringArray files;
    bool canMove = true;
    ASSERT_TRUE (editor->shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_FALSE (canMove);

    juce::StringArray expected;
    for (int r = 0; r < 2; ++r)
        expected.add (platform::fileUri (juce::File ((*processor->shownRows[r])[2])));
    EXPECT_EQ (files, expected);
    EXPECT_EQ (processor->selectedIds->size(), 2);

    // Dropped back on the table they stay inside and add nothing; the browser's entries are added.
    panel.itemDropped (details);
    EXPECT_FALSE (processor->browserAddPending);

    // A drag from anything else takes no catalogue files along.
    juce::Component other;
    juce::DragAndDropTarget::SourceDetails elsewhere (juce::var ("x"), &other, {});
    juce::StringArray none;
    EXPECT_FALSE (editor->shouldDropFilesWhenDraggedExternally (elsewhere, none, canMove));
    EXPECT_TRUE (none.isEmpty());
    panel.itemDropped (elsewhere);
    EXPECT_TRUE (processor->browserAddPending);
}

// A library folder with a link to one of its folders (sorting before it) and a link to one of
// its files: each file on disk becomes one row, under its real path, and a later drop of the
// link adds nothing the catalogue holds already.
TEST_F (TableDropWindowTest, ALinkAndTheFolderItLeadsToAddEachFileOnce)
{
    processor->newFilesDialog = "0";
    const auto lib = tree.folder.file ("lib");
    ASSERT_TRUE (lib.getChildFile ("Drums").createDirectory());
    writeSineWav (lib.getChildFile ("Drums/kick.wav"), 0.05);
    writeSineWav (lib.getChildFile ("Drums/snare.wav"), 0.05);
    ASSERT_EQ (::symlink ("Drums", lib.getChildFile ("A link to Drums").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("kick.wav", lib.getChildFile ("Drums/kick again.wav").getFullPathName().toRawUTF8()), 0);

    auto storedPaths = [this] { return querySingleColumn (catalogue.databaseFile(), "SELECT full_path FROM mainTable ORDER BY full_path"); };
    const juce::StringArray real { lib.getChildFile ("Drums/kick.wav").getFullPathName(), lib.getChildFile ("Drums/snare.wav").getFullPathName() };

    drop ({ lib.getFullPathName() });
    EXPECT_EQ (storedPaths(), real);
    pumpUntil ([this] { return ! processor->filtersNeedRefresh && ! processor->tableNeedsRefresh; }, 5000);
    EXPECT_EQ (processor->shownRows.size(), 2);

    for (auto* dropped : { "A link to Drums", "A link to Drums/kick.wav", "Drums/kick again.wav" })
    {
        drop ({ lib.getChildFile (dropped).getFullPathName() });
        EXPECT_EQ (storedPaths(), real) << dropped;
        EXPECT_TRUE (processor->newFiles.isEmpty()) << dropped;
    }
}

// Names that are not UTF-8 cannot be kept as paths: left out of the drop, which goes on, and
// named in its closing message with their bad bytes escaped; a file dropped itself is not
// refused for an extension it seems to have.
TEST_F (TableDropWindowTest, NamesThatAreNotUtf8AreLeftOutAndNamed)
{
    processor->newFilesDialog = "0";
    const auto odd = tree.folder.file ("odd");
    ASSERT_TRUE (odd.createDirectory());
    writeSineWav (odd.getChildFile ("good.wav"), 0.05);
    const auto base = odd.getFullPathName().toStdString();
    const std::string latin1 = base + "/caf\xe9.wav", stray = base + "/bad\xff" "byte.wav";

    for (auto& bytes : { latin1, stray })
        ASSERT_EQ (::link (odd.getChildFile ("good.wav").getFullPathName().toRawUTF8(), bytes.c_str()), 0);

    auto strayPath = juce::String::fromUTF8 (stray.data(), (int) stray.size());
    drop ({ strayPath, odd.getFullPathName() });

    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "SELECT full_path FROM mainTable"),
               juce::StringArray ({ odd.getChildFile ("good.wav").getFullPathName() }));
    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "These names are not valid UTF-8 and cannot be added:");
    EXPECT_EQ (processor->messageBox->messageText, "bad\\xFFbyte.wav\ncaf\\xE9.wav");

    for (auto& bytes : { latin1, stray })
        ::unlink (bytes.c_str());
}
