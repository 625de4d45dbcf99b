#pragma once

#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "core/Alerts.h"
#include "catalogue/SqlDatabase.h"

#include <vector>

// Lets a job's thread end without dispatching messages, so its completion has not run yet.
inline void waitForThreadEnd (juce::Thread& job)
{
    for (int i = 0; i < 1000 && job.isThreadRunning(); ++i)
        juce::Thread::sleep (5);

    ASSERT_FALSE (job.isThreadRunning());
}

// A processor on a fresh catalogue, with the alerts it raises written down.
class CatalogueFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = catalogue.makeProcessor();

        Alerts::setWatcher ([this] (const juce::String& title, const juce::String&)
        {
            const juce::ScopedLock sl (alertLock);
            alerts.add (title);
        });
    }

    void TearDown() override
    {
        Alerts::setWatcher ({});
        processor.reset();
    }

    juce::File databaseFile() const { return catalogue.databaseFile(); }

    void exec (const juce::String& sql, std::initializer_list<juce::String> values = {})
    {
        SqlConnection db (databaseFile().getFullPathName());
        ASSERT_TRUE (db.execute (sql, values)) << sql;
    }

    // A user attribute as the catalogue holds one: a definition and a column.
    void addUserAttribute (const juce::String& attId, bool inFilter = false)
    {
        exec ("ALTER TABLE mainTable ADD " + attId + " TEXT");
        exec ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
              "VALUES (?,?,'combo',?,'1','1','1')", { attId, attId.substring (4), inFilter ? "1" : "0" });
    }

    void addRow (const juce::String& id, const juce::String& path)
    {
        exec ("INSERT INTO mainTable (id,file_name,full_path,type) VALUES (?,?,?,'Audio WAV file')",
              { id, juce::File (path).getFileNameWithoutExtension(), path });
    }

    // What the filter panel loads before the views use the rows.
    void load()
    {
        processor->loadMainTableColumns();
        processor->loadAttributes();
        processor->loadCatalogueRows();
    }

    void select (const juce::StringArray& ids) { *processor->selectedIds = ids; }

    std::vector<juce::StringArray> query (const juce::String& sql)
    {
        std::vector<juce::StringArray> rows;
        SqlConnection db (databaseFile().getFullPathName());
        SqlStatement statement (db, sql);

        while (statement.next())
            rows.push_back (statement.row());

        EXPECT_TRUE (statement.succeeded()) << sql;
        return rows;
    }

    std::vector<juce::StringArray> fileRows() { return query ("SELECT * FROM mainTable ORDER BY id"); }

    std::vector<juce::StringArray> loadedRows() const
    {
        std::vector<juce::StringArray> rows;

        for (auto* row : processor->allRows)
            rows.push_back (*row);

        return rows;
    }

    juce::StringArray columnNames()
    {
        juce::StringArray names;
        SqlConnection db (databaseFile().getFullPathName());
        CatalogueSchema::readColumnNames (db, "mainTable", names);
        return names;
    }

    // The engine opens a file whose header asks for a newer writer read-only, whoever runs
    // the tests (file modes do not stop root).
    void makeReadOnly()
    {
        juce::FileOutputStream out (databaseFile());
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (18));
        out.writeByte (3);
        out.flush();
    }

    juce::StringArray alertTitles()
    {
        const juce::ScopedLock sl (alertLock);
        return alerts;
    }

    testsupport::ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;

private:
    juce::CriticalSection alertLock;
    juce::StringArray alerts;
};
