#include <gtest/gtest.h>

#include "catalogue/CatalogueInserter.h"
#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"
#include "core/ThreadWithProgressBar.h"
#include "dialogs/NewFilesAttributePanel.h"
#include "dialogs/NewFilesDialog.h"
#include "mainwindow/FilterPanel.h"
#include "mainwindow/LeftTabs.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/PluginEditor.h"
#include "mainwindow/PreviewPlayer.h"
#include "support/EditorOnScreen.h"
#include "support/ScriptedAnswers.h"
#include "support/TestSupport.h"

using namespace testsupport;
using Panel = NewFilesTableClass::newTagTableComponent;


TEST (NewFilesDialog, ARenamedFileKeepsItsFolderAndExtension)
{
    struct Case { const char* path; const char* name; const char* result; } cases[] = {
        { "/a/b.wav", "c", "/a/c.wav" },
        { "/a/b", "c", "/a/c" },                      // no dot, no extension
        { "/x.y/b", "c", "/x.y/c" },                  // a dot in a folder is no extension
        { "/a/b.tar.gz", "c", "/a/c.gz" },
        { "/a/Ключ.WAV", "Барабан", "/a/Барабан.WAV" },
    };

    for (auto& c : cases)
        EXPECT_EQ (NewFilesTableClass::renamedPath (juce::CharPointer_UTF8 (c.path), juce::CharPointer_UTF8 (c.name)),
                   juce::String (juce::CharPointer_UTF8 (c.result))) << c.path;
}

class NewFilesOverEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two attributes where one name begins the other, and a text one.
        for (auto* attribute : { "att_Drum", "att_Drums" })
            addAttribute (attribute, "combo");
        addAttribute ("att_Mood", "text");

        processor = catalogue.makeProcessor();
        ASSERT_TRUE (processor->databaseReady);
        processor->loadAttributes();
        processor->comboValueLists.add (new juce::StringArray (texts ({ "att_Drum", "Kick", "", "Snare" })));

        editor.reset (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        // The dialog's tables set this for the whole process; later tests expect the default.
        juce::Font::setDefaultMinimumHorizontalScaleFactor (defaultMinimumScale);
    }

    void addAttribute (const juce::String& attId, const juce::String& type)
    {
        ASSERT_TRUE (runSql (catalogue.databaseFile(), "ALTER TABLE mainTable ADD " + attId + " TEXT"));
        ASSERT_TRUE (runSql (catalogue.databaseFile(),
                             "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('"
                                 + attId + "','" + attId.substring (4) + "','" + type + "','1','1','1','1')"));
    }

    // Waiting files a.wav, b.wav ... in the scratch folder, then the dialog over the editor.
    void open (int files)
    {
        for (int i = 0; i < files; ++i)
        {
            auto file = writeSineWav (folder.file (juce::String::charToString ((juce::juce_wchar) ('a' + i)) + ".wav"), 0.1);
            processor->newFiles.add (new juce::StringArray (file.getFullPathName()));
        }

        container = processor->openNewFilesDialog ("Adding new files");
        ASSERT_NE (container, nullptr);
    }

    NewFilesTableClass& dialog() { return processor->newFilesWindow->newFilesTable; }
    Panel& panel() { return *dialog().attributePanel; }
    juce::String path (int i) const { return (*processor->newFiles[i])[0]; }

    int lineOf (const juce::String& label)
    {
        for (int i = 0; i < processor->newFilePropertyRows.size(); ++i)
            if ((*processor->newFilePropertyRows[i])[0] == label)
                return i;

        return -1;
    }

    juce::StringArray labels()
    {
        juce::StringArray result;

        for (auto* row : processor->newFilePropertyRows)
            result.add ((*row)[0]);

        return result;
    }

    juce::Component* valueCell (const juce::String& label)
    {
        auto line = lineOf (label);
        return line < 0 ? nullptr : panel().table.getCellComponent (2, line);
    }

    void chooseInCombo (const juce::String& label, const juce::String& text)
    {
        auto* cell = dynamic_cast<Panel::ColumnCustomComponent*> (valueCell (label));
        ASSERT_NE (cell, nullptr) << label;
        cell->comboBox.setText (text, juce::sendNotificationSync);
    }

    // Double click, type, Return: the way a value is typed into a text line. (The keys
    // themselves need the display's focus; the focus tests send real ones.)
    void typeInto (const juce::String& label, const juce::String& text)
    {
        auto* cell = dynamic_cast<Panel::EditableTextCustomComponent*> (valueCell (label));
        ASSERT_NE (cell, nullptr) << label;
        cell->showEditor();
        auto* typing = cell->getCurrentTextEditor();
        ASSERT_NE (typing, nullptr);
        typing->setText (text, false);
        cell->hideEditor (false);
    }

    // The preset entries of a waiting file that the add job would store for a column.
    juce::StringArray entriesFor (int record, const juce::String& column)
    {
        const juce::StringArray columns { "comments", "att_Drum", "att_Drums", "att_Mood" };
        juce::StringArray entries;

        for (int i = 1; i < processor->newFiles[record]->size(); ++i)
            if (CatalogueInserter::presetColumnOf ((*processor->newFiles[record])[i], columns) == column)
                entries.add ((*processor->newFiles[record])[i]);

        return entries;
    }

    juce::String shownValue (const juce::String& label)
    {
        auto line = lineOf (label);
        return line < 0 ? juce::String ("(none)") : (*processor->newFilePropertyRows[line])[1];
    }

    juce::String messageTitle() const
    {
        auto* box = processor->messageBox.get();
        return box != nullptr && box->isVisible() ? box->titleText : juce::String();
    }

    // Lets the jobs an action started run to their end, as the user's window does meanwhile.
    void waitForJobs (SablecordAudioProcessor& p)
    {
        pumpUntil ([&p] { return p.runningJobs.empty() && p.modalJobsRunning.load() == 0; }, 60000);
        ASSERT_TRUE (p.runningJobs.empty()) << "the job ended";
    }

    // One column of the catalogue file, row by row, joined by "|".
    juce::String mainTable (const juce::String& column)
    {
        return querySingleColumn (catalogue.databaseFile(), "SELECT " + column + " FROM mainTable ORDER BY file_name")
            .joinIntoString ("|");
    }

    const float defaultMinimumScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    ReadyCatalogue catalogue;
    TempFolder folder;
    std::unique_ptr<SablecordAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    NewFiles_Container_Class* container = nullptr;
};

TEST_F (NewFilesOverEditor, OpensOverTheEditorWithEveryPendingFileSelected)
{
    open (3);

    EXPECT_EQ (container->getParentComponent(), editor.get());
    EXPECT_TRUE (container->isVisible());
    EXPECT_EQ (container->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (dialog().getBounds(), juce::Rectangle<int> (250, 100, 600, 500));

    EXPECT_EQ (dialog().fileList.getNumSelectedRows(), 3);
    EXPECT_EQ (dialog().selectedPaths, juce::StringArray (path (0), path (1), path (2)));
    EXPECT_EQ (dialog().addButton.getButtonText(), "Add 3 files into Database");
    EXPECT_EQ (dialog().cancelButton.getButtonText(), "Cancel");

    // Several files: no name or path lines; the comments have their own editor.
    EXPECT_EQ (labels(), juce::StringArray ("Drum", "Drums", "Mood"));
    EXPECT_EQ (panel().rowCount, 3);
    ASSERT_NE (panel().commentsEditor, nullptr);
    EXPECT_TRUE (panel().commentsEditor->isVisible());
    EXPECT_NE (dynamic_cast<Panel::ColumnCustomComponent*> (valueCell ("Drum")), nullptr);
    EXPECT_NE (dynamic_cast<Panel::EditableTextCustomComponent*> (valueCell ("Mood")), nullptr);

    // List about 60 %, bar, panel about 40 % of the 590 pixels; the panel fills its holder.
    const auto list = dialog().fileList.getBounds();
    EXPECT_EQ (list.getPosition(), juce::Point<int> (5, 5));
    EXPECT_NEAR (list.getWidth(), 354, 5);
    EXPECT_EQ (dialog().layoutBar.getBounds(), juce::Rectangle<int> (list.getRight(), 5, 5, 435));
    EXPECT_EQ (dialog().panelHolder.getBounds(), juce::Rectangle<int> (list.getRight() + 5, 5, 590 - list.getWidth() - 5, 435));
    EXPECT_EQ (panel().getBounds(), dialog().panelHolder.getLocalBounds());

    dialog().fileList.selectRow (1);
    EXPECT_EQ (labels(), juce::StringArray ("Filename", "Fullpath", "Drum", "Drums", "Mood"));
    EXPECT_EQ (shownValue ("Filename"), "b");
    EXPECT_EQ (shownValue ("Fullpath"), path (1));
}

TEST_F (NewFilesOverEditor, OneFileReadsAddFile)
{
    open (1);
    EXPECT_EQ (dialog().addButton.getButtonText(), "Add file into Database");
    EXPECT_EQ (dialog().fileList.getNumSelectedRows(), 1);
}

TEST_F (NewFilesOverEditor, APresetGoesIntoEverySelectedFileOnce)
{
    open (3);
    dialog().fileList.deselectAllRows();
    dialog().fileList.selectRangeOfRows (0, 1);
    ASSERT_EQ (dialog().selectedPaths.size(), 2);

    chooseInCombo ("Drums", "Loud");
    chooseInCombo ("Drum", "  Kick ");
    chooseInCombo ("Drum", "Snare");           // again: replaces, never adds
    typeInto ("Mood", "  " + juce::String::repeatedString ("m", 70));

    for (int i : { 0, 1 })
    {
        SCOPED_TRACE (i);
        // att_Drums entries never count as att_Drum ones, nor are they removed by its edits.
        EXPECT_EQ (entriesFor (i, "att_Drum"), juce::StringArray ("att_DrumSnare"));
        EXPECT_EQ (entriesFor (i, "att_Drums"), juce::StringArray ("att_DrumsLoud"));
        EXPECT_EQ (entriesFor (i, "att_Mood"), juce::StringArray ("att_Mood" + juce::String::repeatedString ("m", 64)));
    }

    EXPECT_EQ (processor->newFiles[2]->size(), 1);   // not selected: untouched

    // Comments are trimmed and stored when their editor loses the focus; Return only breaks the line.
    auto& comments = *panel().commentsEditor;
    comments.setText ("  warm pad", false);
    comments.moveCaretToEnd();
    panel().textEditorReturnKeyPressed (comments);
    EXPECT_EQ (comments.getText(), "  warm pad\n");
    EXPECT_TRUE (entriesFor (0, "comments").isEmpty());
    panel().textEditorFocusLost (comments);
    EXPECT_EQ (comments.getText(), "warm pad");
    EXPECT_EQ (entriesFor (0, "comments"), juce::StringArray ("commentswarm pad"));
    EXPECT_EQ (entriesFor (1, "comments"), juce::StringArray ("commentswarm pad"));

    // An empty value leaves the column name alone.
    typeInto ("Mood", "   ");
    EXPECT_EQ (entriesFor (1, "att_Mood"), juce::StringArray ("att_Mood"));

    // Selected again, the panel reads every value back from its own column.
    dialog().fileList.selectRow (0);
    EXPECT_EQ (shownValue ("Drum"), "Snare");
    EXPECT_EQ (shownValue ("Drums"), "Loud");
    EXPECT_EQ (panel().commentsText, "warm pad");
    EXPECT_EQ (dynamic_cast<Panel::ColumnCustomComponent*> (valueCell ("Drum"))->comboBox.getText(), "Snare");
}

TEST_F (NewFilesOverEditor, ACommentTypedForOneFileIsKeptWhenAnotherIsClicked)
{
    open (3);
    dialog().fileList.selectRow (0);

    auto& comments = *panel().commentsEditor;
    comments.grabKeyboardFocus();
    comments.setText ("  wet snare ", true);
    pump (20);

    // A click on another file, as the pointer gives it: the focus loss comes after the click.
    auto& list = dialog().fileList;
    const auto at = editor->getLocalPoint (&list, list.getRowPosition (1, true).getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                         juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, now);
    editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, now + 30);
    pump (50);

    ASSERT_EQ (dialog().selectedPaths, juce::StringArray (path (1)));
    EXPECT_EQ (entriesFor (0, "comments"), juce::StringArray ("commentswet snare"));
    EXPECT_TRUE (entriesFor (1, "comments").isEmpty());
    EXPECT_EQ (panel().commentsEditor->getText(), "");

    dialog().fileList.selectRow (0);
    EXPECT_EQ (panel().commentsEditor->getText(), "wet snare");
}

TEST_F (NewFilesOverEditor, ARenameOntoATakenNameRefusesAndMovesNothing)
{
    open (2);
    auto folderNamedD = folder.file ("d.wav");
    ASSERT_TRUE (folderNamedD.createDirectory());
    const auto oldPath = path (0), otherPath = path (1);
    const auto otherSize = juce::File (otherPath).getSize();
    testsupport::holdBrowserRescans (*editor);

    dialog().fileList.selectRow (0);

    for (auto* name : { "b", " b ", "d" })     // a file, the same after trimming, a folder
    {
        SCOPED_TRACE (name);
        processor->messageBox.reset();
        typeInto ("Filename", name);

        EXPECT_EQ (messageTitle(), "File with this name already exists");
        EXPECT_TRUE (juce::File (oldPath).existsAsFile());
        EXPECT_EQ (juce::File (otherPath).getSize(), otherSize);
        EXPECT_TRUE (folderNamedD.isDirectory());
        EXPECT_EQ (path (0), oldPath);
        EXPECT_EQ (dynamic_cast<juce::Label*> (valueCell ("Filename"))->getText(), "a");
        EXPECT_FALSE (processor->browserNeedsRescan.load());
    }

    // An empty name reverts without a word.
    processor->messageBox.reset();
    typeInto ("Filename", " \\ ");
    EXPECT_EQ (messageTitle(), "");
    EXPECT_EQ (path (0), oldPath);

    // A free name moves the file; the list is rebuilt after the cell's handler returned.
    typeInto ("Filename", "kick: 1");
    EXPECT_TRUE (processor->browserNeedsRescan.load()) << "the browser reads its folders again";
    const auto newPath = folder.file ("kick 1.wav").getFullPathName();
    EXPECT_EQ (path (0), newPath);
    EXPECT_TRUE (juce::File (newPath).existsAsFile());
    EXPECT_FALSE (juce::File (oldPath).exists());
    pumpUntil ([&] { return shownValue ("Fullpath") == newPath; }, 1000);
    EXPECT_EQ (shownValue ("Fullpath"), newPath);
    EXPECT_EQ (shownValue ("Filename"), "kick 1");
    EXPECT_EQ (dialog().fileList.getSelectedRows().size(), 1);
    EXPECT_TRUE (dialog().fileList.isRowSelected (0));
}

// 64 characters of emoji are 256 bytes: the name is cut to what fits with its extension.
TEST_F (NewFilesOverEditor, ARenameToSeventyEmojiFitsTheFileSystem)
{
    open (1);
    const auto oldPath = path (0);
    testsupport::holdBrowserRescans (*editor);
    dialog().fileList.selectRow (0);

    const auto smile = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80"));
    typeInto ("Filename", juce::String::repeatedString (smile, 70));

    const auto newPath = folder.file (juce::String::repeatedString (smile, 62) + ".wav").getFullPathName();
    EXPECT_EQ (messageTitle(), "");
    EXPECT_EQ (path (0), newPath);
    EXPECT_TRUE (juce::File (newPath).existsAsFile());
    EXPECT_FALSE (juce::File (oldPath).exists());
}

TEST_F (NewFilesOverEditor, AFileAlreadyCataloguedIsNotRenamed)
{
    open (1);
    ASSERT_TRUE (processor->addFileToDatabase (*processor->newFiles[0]));
    const auto oldPath = path (0);

    typeInto ("Filename", "other");

    EXPECT_EQ (messageTitle(), "This file is already in Database");
    EXPECT_TRUE (juce::File (oldPath).existsAsFile());
    EXPECT_FALSE (folder.file ("other.wav").exists());
    EXPECT_EQ (path (0), oldPath);
}

TEST_F (NewFilesOverEditor, RenamingThePreviewedFileLoadsItAgainUnderItsNewPath)
{
    open (1);
    processor->thumbnailComp = std::make_unique<myThumbnailComp> (processor->formatManager, processor->transportSource,
                                                                  processor.get());
    const juce::File file (path (0));
    processor->loadPreviewFile (file);
    processor->thumbnailComp->loadFile (file, true, "0.100");

    typeInto ("Filename", "renamed");

    const auto newPath = folder.file ("renamed.wav").getFullPathName();
    EXPECT_TRUE (juce::File (newPath).existsAsFile());
    const juce::ScopedLock sl (processor->stateLock);
    EXPECT_EQ (processor->currentFileInThumb, newPath);
    EXPECT_EQ (processor->currentFileDuration, "0.100");
    EXPECT_GT (processor->previewFileSampleRate.load(), 0.0);
}

TEST_F (NewFilesOverEditor, AddStoresTheFilesWithTheirPresetsAndComments)
{
    open (3);
    dialog().fileList.selectRow (0);
    chooseInCombo ("Drums", "Loud");
    dialog().fileList.deselectAllRows();
    dialog().fileList.selectRangeOfRows (0, 1);
    chooseInCombo ("Drum", "Kick");
    panel().commentsEditor->setText ("  it's warm ", false);   // still being typed when Add is clicked

    dialog().buttonClicked (&dialog().addButton);
    waitForJobs (*processor);

    EXPECT_EQ (mainTable ("file_name"), "a|b|c");
    EXPECT_EQ (mainTable ("IFNULL(att_Drum,'')"), "Kick|Kick|");
    EXPECT_EQ (mainTable ("IFNULL(att_Drums,'')"), "Loud||");
    EXPECT_EQ (mainTable ("IFNULL(comments,'')"), "it's warm|it's warm|");

    EXPECT_TRUE (processor->newFiles.isEmpty());
    EXPECT_TRUE (processor->newFilePropertyRows.isEmpty());
    EXPECT_FALSE (container->isVisible());
    EXPECT_FALSE (container->isEnabled());
    EXPECT_EQ (container->getParentComponent(), editor.get());
}

// The added rows show after one tick of the filter panel and one of the table, whatever else
// the add left behind; the table as a user sees it then, written to the build folder.
TEST_F (NewFilesOverEditor, TheTableShowsTheAddedFilesAfterOneFilterAndOneTableTick)
{
    open (3);
    auto* window = dynamic_cast<SablecordProcessorEditor*> (editor.get());
    ASSERT_NE (window, nullptr);
    auto* filters = dynamic_cast<myFilterAttributesClass*> (window->leftPanel->getTabContentComponent (1));
    ASSERT_NE (filters, nullptr);
    auto& table = *window->mainPanel;
    EXPECT_EQ (table.emptyTableText(), "Drop files here");

    dialog().buttonClicked (&dialog().addButton);
    waitForJobs (*processor);
    ASSERT_EQ (processor->modalJobsRunning.load(), 0);

    filters->timerCallback();
    EXPECT_FALSE (processor->filtersNeedRefresh.load());
    table.timerCallback();
    EXPECT_FALSE (processor->tableNeedsRefresh.load());
    EXPECT_EQ (table.getNumRows(), 3);

    editor->repaint();
    pump (100);
    EXPECT_TRUE (writeScreenshot (*editor, "table-after-add.png").isValid());
}

TEST_F (NewFilesOverEditor, CancelDiscardsThePendingFilesAndLeavesTheCatalogueAlone)
{
    open (2);
    chooseInCombo ("Drum", "Kick");

    dialog().buttonClicked (&dialog().cancelButton);

    EXPECT_EQ (mainTable ("COUNT(*)"), "0");
    EXPECT_TRUE (processor->newFiles.isEmpty());
    EXPECT_TRUE (processor->newFilePropertyRows.isEmpty());
    EXPECT_FALSE (container->isVisible());
    EXPECT_FALSE (container->isEnabled());
    EXPECT_TRUE (folder.file ("a.wav").existsAsFile());
}

TEST_F (NewFilesOverEditor, ClosingTheEditorWhileTheFilesAreAddedLosesNothing)
{
    open (2);
    juce::Component::SafePointer<NewFiles_Container_Class> dialogWindow (container);

    // The job waits 100 ms before its first file; the window closes from its loop meanwhile.
    auto answers = std::make_unique<ScriptedAnswers> (*processor);
    answers->onOverlay = [this, &answers] (const juce::String&)
    {
        juce::MessageManager::callAsync ([this, &answers] { answers.reset(); editor.reset(); });
    };
    dialogWindow->newFilesTable.buttonClicked (&dialogWindow->newFilesTable.addButton);
    pumpUntil ([&] { return editor == nullptr; });
    waitForJobs (*processor);

    EXPECT_EQ (dialogWindow, nullptr);
    EXPECT_EQ (mainTable ("file_name"), "a|b");
    EXPECT_TRUE (processor->newFiles.isEmpty());
}

// Add starts the job and returns: the host's window goes on meanwhile, behind the job's veil,
// and the dialog closes once the files are in.
TEST_F (NewFilesOverEditor, AddReturnsBeforeTheJobEndsAndTheDialogClosesAfterIt)
{
    open (3);
    juce::Component::SafePointer<NewFiles_Container_Class> dialogWindow (container);

    dialog().buttonClicked (&dialog().addButton);

    EXPECT_EQ (processor->modalJobsRunning.load(), 1) << "the job still runs";
    ASSERT_NE (processor->progressOverlay, nullptr);
    EXPECT_EQ (processor->progressOverlay->title, "Adding files into Database");
    EXPECT_EQ (processor->progressOverlay->getParentComponent(), editor.get());
    EXPECT_TRUE (container->isVisible());
    EXPECT_EQ (processor->newFiles.size(), 3);

    // A second click meanwhile starts no second job over the same files.
    dialog().buttonClicked (&dialog().addButton);
    EXPECT_EQ (processor->runningJobs.size(), 1u);

    waitForJobs (*processor);
    EXPECT_EQ (mainTable ("file_name"), "a|b|c");
    EXPECT_EQ (processor->messageBox, nullptr) << "nothing skipped, nothing to report";
    EXPECT_TRUE (processor->newFiles.isEmpty());
    ASSERT_NE (dialogWindow, nullptr);
    EXPECT_FALSE (dialogWindow->isVisible());
    EXPECT_FALSE (dialog().adding);
}

// 5,000 waiting files and the plug-in closed while they are added: the job writes the rows it
// has read and stops, between two files; nothing of the gone windows is touched.
TEST_F (NewFilesOverEditor, ThePluginClosedWhileAddingStopsBetweenWholeRows)
{
    juce::StringArray waiting;

    for (int i = 0; i < 5000; ++i)
        waiting.add (folder.file ("f" + juce::String (i).paddedLeft ('0', 4) + ".wav").getFullPathName());

    for (auto& path : waiting)
        processor->newFiles.add (new juce::StringArray (path));

    container = processor->openNewFilesDialog ("Adding new files");
    ASSERT_NE (container, nullptr);
    dialog().buttonClicked (&dialog().addButton);
    ASSERT_EQ (processor->runningJobs.size(), 1u) << "the call returns while the job runs";

    auto* job = processor->runningJobs.front().get();
    pumpUntil ([job] { return job->progress.load() > 0.0; }, 20000);

    editor.reset();
    processor.reset();

    // Whole rows, in order, from the first file on; the catalogue free and sound.
    const auto stored = querySingleColumn (catalogue.databaseFile(), "SELECT full_path FROM mainTable ORDER BY id");
    auto prefix = waiting;
    prefix.removeRange (stored.size(), waiting.size());
    EXPECT_FALSE (stored.isEmpty());
    EXPECT_EQ (stored, prefix);
    EXPECT_TRUE (querySingleColumn (catalogue.databaseFile(),
                                    "SELECT id FROM mainTable WHERE file_name IS NULL OR file_name = '' OR full_path NOT LIKE '%' || file_name || '.wav'").isEmpty());
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(), "PRAGMA integrity_check"), juce::StringArray ("ok"));
    EXPECT_TRUE (runSql (catalogue.databaseFile(), "DELETE FROM mainTable WHERE id < 0")) << "nobody holds the catalogue";
}

// The dialog as a user sees it, written into the build folder to look at.
TEST_F (NewFilesOverEditor, Screenshot)
{
    const char* names[] = { "Kick Deep 01", "Kick Deep 02", "Snare Tight", "Hat Closed 16th", "Pad Warm Evolving C minor" };

    for (auto* name : names)
        processor->newFiles.add (new juce::StringArray (writeSineWav (folder.file (juce::String (name) + ".wav"), 0.05)
                                                            .getFullPathName()));

    container = processor->openNewFilesDialog ("Adding new files");
    dialog().fileList.deselectAllRows();
    dialog().fileList.selectRangeOfRows (0, 1);
    chooseInCombo ("Drum", "Kick");
    chooseInCombo ("Drums", "Acoustic");
    panel().commentsEditor->setText ("Recorded in the small room,\nclose microphone.", false);
    pump (300);

    auto shot = writeScreenshot (*editor, "new-files-dialog.png");
    ASSERT_TRUE (shot.isValid());

    // The veil darkens whatever the editor shows beneath it; the dialog's black ground and its frame show.
    container->setVisible (false);
    auto unveiled = editor->createComponentSnapshot (editor->getLocalBounds());
    container->setVisible (true);

    for (auto spot : { juce::Point<int> (20, 20), juce::Point<int> (300, 640), juce::Point<int> (1000, 17) })
        EXPECT_LE (shot.getPixelAt (spot.x, spot.y).getBrightness(),
                   unveiled.getPixelAt (spot.x, spot.y).getBrightness() * 0.35f + 0.02f) << spot.toString();
    EXPECT_EQ (shot.getPixelAt (300, 300).getRed(), shot.getPixelAt (300, 300).getBlue());
    EXPECT_GT (shot.getPixelAt (250, 300).getBrightness(), 0.3f);
}
