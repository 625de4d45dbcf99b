#pragma once

#include "catalogue/NewFileFacts.h"
#include "catalogue/SqlDatabase.h"

#include <chrono>
#include <cstdio>

namespace bench
{
    // The floor of every add: each file's header read and its row inserted, with the given
    // values of further columns after the file's own, in one transaction and nothing else.
    // Gives the seconds it took.
    inline double timeInsertFloor (const juce::String& database, const juce::StringArray& paths,
                                   const juce::StringArray& moreColumns = {}, const juce::StringArray& moreValues = {})
    {
        const auto start = std::chrono::steady_clock::now();

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::OwnedArray<juce::StringArray> sets;
        SqlConnection db (database);
        db.beginTransaction();

        auto columns = NewFileFacts::columnNames();
        columns.addArray (moreColumns);
        juce::StringArray placeholders;

        for (int i = 0; i < columns.size(); ++i)
            placeholders.add ("?");

        SqlStatement insert (db, "INSERT INTO mainTable (" + columns.joinIntoString (",") + ") VALUES ("
                                     + placeholders.joinIntoString (",") + ")");
        const auto now = juce::Time::getCurrentTime();

        for (auto& path : paths)
        {
            auto values = NewFileFacts::read (path, formats, sets, now);
            values.addArray (moreValues);
            insert.reset();

            for (int i = 0; i < values.size(); ++i)
                insert.bind (i + 1, values[i]);

            if (! insert.run())
                std::fprintf (stderr, "floor: insert failed\n");
        }

        db.commit();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}
