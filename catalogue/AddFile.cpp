/*
 * Inserts one waiting file into the catalogue and checks whether a path, as given or in its full
 * form, is already catalogued.
 */
#include "core/PluginProcessor.h"
#include "catalogue/CatalogueInserter.h"
#include "catalogue/NewFileFacts.h"

bool SablecordAudioProcessor::addFileToDatabase (const juce::StringArray& pendingFile)
{
    // A path the catalogue already holds is not stored again.
    CatalogueInserter inserter (currentDatabasePath());
    return inserter.insert (pendingFile) == CatalogueInserter::Outcome::stored;
}

bool SablecordAudioProcessor::isFileCatalogued (const juce::String& path)
{
    const auto fullPath = NewFileFacts::fullPathOf (path);

    const auto file = currentDatabasePath();

    if (juce::File (file).existsAsFile())
    {
        SqlConnection db (file);
        SqlStatement query (db, "SELECT 1 FROM mainTable WHERE full_path=? OR full_path=? LIMIT 1");
        query.bind (1, path).bind (2, fullPath);

        if (query.next())
            return true;

        // Only a query that ran without error answers no; a failed query or a missing database
        // file falls back to column 2 of the loaded rows.
        if (query.succeeded())
            return false;
    }

    for (auto* row : allRows)
        if ((*row)[2] == path || (*row)[2] == fullPath)
            return true;

    return false;
}
