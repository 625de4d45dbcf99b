#pragma once

#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/PluginEditor.h"
#include "mainwindow/PreviewPlayer.h"
#include "support/EditorOnScreen.h"
#include "support/ScriptedAnswers.h"
#include "support/TestSupport.h"

namespace testsupport
{
    // A catalogue of real sample files shown in an editor on screen, as in a host, with a
    // scripted user answering the questions and menus.
    struct CatalogueWindow : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                GTEST_SKIP() << "needs a display";
        }

        void TearDown() override
        {
            answers.reset();
            editor.reset();
            processor.reset();
        }

        // A 0.3 s sine file in the scratch folder and its catalogue row; gives the file.
        juce::File addFile (const juce::String& name, const juce::String& comments = {})
        {
            auto file = writeSineWav (folder.file (name + ".wav"), 0.3);
            EXPECT_TRUE (insertCatalogueRow (catalogue.databaseFile(),
                                             { name, file.getFullPathName(), "26504", "Audio WAV file",
                                               "2024-05-01 10:00:00", "00:00.300", "1", "16", "44100", comments }));
            return file;
        }

        // Rows "Loop 1" ... "Loop n" for files that do not exist.
        void addRows (int count)
        {
            EXPECT_TRUE (runSql (catalogue.databaseFile(),
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                     + juce::String (count) + ") INSERT INTO mainTable (file_name,full_path,type,comments) "
                                     "SELECT 'Loop ' || i, '/nowhere/loop' || i || '.wav', 'Audio WAV file', '' FROM n"));
        }

        // A user attribute shown everywhere; type "combo" or "text".
        void addAttribute (const juce::String& attId, const juce::String& name, const juce::String& type = "combo")
        {
            EXPECT_TRUE (runSql (catalogue.databaseFile(), "ALTER TABLE mainTable ADD " + attId + " TEXT"));
            EXPECT_TRUE (runSql (catalogue.databaseFile(),
                                 "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('"
                                     + attId + "','" + name + "','" + type + "','1','1','1','1')"));
        }

        void open()
        {
            processor = catalogue.makeProcessor();
            ASSERT_TRUE (processor->databaseReady);
            loadCatalogueViews (*processor);

            editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            showOnDesktop (*editor);
            answers = std::make_unique<ScriptedAnswers> (*processor);
        }

        TableDemoComponent& panel() { return *editor->mainPanel; }
        TableDemoComponent::TagTableComponent& attributes() { return *panel().attributePanel; }

        int rowOfId (const juce::String& id) const
        {
            for (int i = 0; i < processor->shownRows.size(); ++i)
                if ((*processor->shownRows[i])[0] == id)
                    return i;

            return -1;
        }

        // Selects the rows of these ids in the table, as clicks with Ctrl would.
        void select (const juce::StringArray& ids)
        {
            auto& table = panel().table;
            table.deselectAllRows();

            for (auto& id : ids)
                table.selectRow (rowOfId (id), false, false);

            pump (20);
        }

        juce::StringArray shownIds() const
        {
            juce::StringArray ids;

            for (auto* row : processor->shownRows)
                ids.add ((*row)[0]);

            return ids;
        }

        juce::StringArray storedIds() const
        {
            return querySingleColumn (catalogue.databaseFile(), "SELECT id FROM mainTable ORDER BY id");
        }

        juce::String stored (const juce::String& column, const juce::String& id) const
        {
            return querySingleColumn (catalogue.databaseFile(),
                                      "SELECT " + column + " FROM mainTable WHERE id=" + id)[0];
        }

        juce::String currentFile() const
        {
            const juce::ScopedLock sl (processor->stateLock);
            return processor->currentFileInThumb;
        }

        // Lets the table's refresh timer act on the flags the last action set. The filter panel
        // that refreshes first is stood in for: its indexes are rebuilt and its flag cleared.
        void waitForRefresh()
        {
            if (processor->filtersNeedRefresh)
            {
                processor->buildFilterValueIndex();
                processor->buildSearchValueIndex();
                processor->collectComboValues();
                processor->filtersNeedRefresh = false;
            }

            pumpUntil ([this] { return ! processor->tableNeedsRefresh && ! processor->filtersNeedRefresh; }, 3000);
            pump (50);
        }

        // The question that is up: answered with this button (1 to 3) and let run to its end,
        // or (0) left up while the host closes the editor, after which no job may run on.
        void answerOrCloseEditor (int button)
        {
            if (button == 0)
            {
                answers.reset();
                editor.reset();
                pump (200);
                EXPECT_EQ (processor->modalJobsRunning.load(), 0);
                return;
            }

            auto* box = processor->messageBox.get();
            ASSERT_NE (box, nullptr);
            juce::Button* buttons[] = { &box->firstButton, &box->secondButton, &box->thirdButton };
            box->buttonClicked (buttons[button - 1]);
            answers->settle();
        }

        juce::MouseEvent mouseEvent (juce::Component& target, juce::ModifierKeys mods)
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &target, &target, now, {}, now, 1, false };
        }

        void rightClickRow (const juce::String& id)
        {
            panel().cellClicked (rowOfId (id), 2, mouseEvent (panel().table, juce::ModifierKeys::rightButtonModifier));
        }

        void leftClickRow (const juce::String& id)
        {
            panel().cellClicked (rowOfId (id), 2, mouseEvent (panel().table, juce::ModifierKeys::leftButtonModifier));
        }

        TempFolder folder;
        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
        std::unique_ptr<SablecordProcessorEditor> editor;
        std::unique_ptr<ScriptedAnswers> answers;
    };
}
