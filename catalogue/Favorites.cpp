/*
 * Reads, adds, tests and removes folder paths in favoritesTable, opening a connection to the
 * current database on each call. loadFavorites replaces the in-memory favorites with every row of
 * the table.
 */
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"
#include "core/Alerts.h"

void SablecordAudioProcessor::loadFavorites()
{
    // Cleared first, so the list holds only rows read by this query.
    favorites->clear();

    SqlConnection db (currentDatabasePath());
    SqlStatement query (db, "SELECT * FROM favoritesTable");

    while (query.next())
        favorites->addArray (query.row());
}

bool SablecordAudioProcessor::addFavorite (const juce::String& folder)
{
    SqlConnection db (currentDatabasePath());

    // A failed insert is reported to the user; removeFavorite reports nothing.
    if (db.execute ("INSERT INTO favoritesTable (path) VALUES (?)", { folder }))
        return true;

    Alerts::showAsync (*this, "Error adding to favorites", {});
    return false;
}

bool SablecordAudioProcessor::isFavorite (const juce::String& folder)
{
    SqlConnection db (currentDatabasePath());
    SqlStatement query (db, "SELECT * FROM favoritesTable WHERE path=?");
    query.bind (1, folder);

    // A failed test counts as found, so the caller never adds a second row on an error.
    return query.next() || ! query.succeeded();
}

void SablecordAudioProcessor::removeFavorite (const juce::String& folder)
{
    SqlConnection db (currentDatabasePath());
    db.execute ("DELETE FROM favoritesTable WHERE path=?", { folder });
}
