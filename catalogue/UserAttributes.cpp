#include "core/PluginProcessor.h"
#include "core/Alerts.h"
#include "catalogue/SqlDatabase.h"

namespace
{
    const juce::String idLetters { "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm" };
    constexpr int maxIdLetters = 64;
    constexpr int randomIdLetters = 9;

    juce::String attTableColumnForCode (const juce::String& code)
    {
        if (code == "2") return "att_name";
        if (code == "5") return "in_filter";
        if (code == "6") return "in_table";
        if (code == "7") return "in_att";
        if (code == "8") return "in_search";
        return {};
    }

    juce::String flagText (int flag)
    {
        return flag == 1 ? "1" : "0";
    }
}

juce::String SablecordAudioProcessor::attributeIdFor (const juce::String& name, const juce::StringArray& takenIds)
{
    juce::Random random;

    auto randomId = [&random]
    {
        juce::String id ("att_");

        for (int i = 0; i < randomIdLetters; ++i)
            id << idLetters[random.nextInt (idLetters.length())];

        return id;
    };

    auto letters = name.retainCharacters (idLetters).substring (0, maxIdLetters);
    auto id = letters.isEmpty() ? randomId() : "att_" + letters;

    // The engine's column names ignore case, so att_mood and att_Mood are the same column.
    while (takenIds.contains (id, true))
        id = randomId();

    return id;
}

juce::String SablecordAudioProcessor::addAttribute (const juce::String& name, int inFilter, int inTable,
                                                    int inAtt, int inSearch)
{
    auto cleanName = sanitizeName (name);
    juce::String id;
    SqlConnection db (currentDatabasePath());

    // The definition and the column exist together or not at all; the id is tested against
    // what the file holds, not against what was loaded.
    auto stored = db.transaction ([&]
    {
        juce::StringArray taken;

        if (! CatalogueSchema::readColumnNames (db, "mainTable", taken))
            return false;

        SqlStatement attributes (db, "SELECT att_id FROM attTable");

        while (attributes.next())
            taken.add (attributes.text (0));

        if (! attributes.succeeded())
            return false;

        id = attributeIdFor (cleanName, taken);

        return CatalogueSchema::isUserAttributeId (id)
            && db.execute ("INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) "
                           "VALUES (?,?,'combo',?,?,?,?)",
                           { id, cleanName, flagText (inFilter), flagText (inTable), flagText (inAtt), flagText (inSearch) })
            && db.execute ("ALTER TABLE mainTable ADD " + id + " TEXT");
    });

    if (! stored)
    {
        Alerts::showAsync (*this, "Error adding attribute", {});
        return {};
    }

    if (inFilter == 1)
        addFilterSelectionGroup (id);

    return id;
}

bool SablecordAudioProcessor::dropAttribute (const juce::String& databaseFile, const juce::String& attId)
{
    // Built-in columns are never dropped.
    if (! CatalogueSchema::isUserAttributeId (attId))
        return false;

    SqlConnection db (databaseFile);

    // Dropping the column in place keeps every row with its id and its other values, and
    // needs no copy of the table beside it.
    return db.transaction ([&]
    {
        juce::StringArray columns;

        if (! CatalogueSchema::readColumnNames (db, "mainTable", columns))
            return false;

        auto hasColumn = columns.contains (attId);

        // Spelled with other letter case, the engine would drop that column: it is not this one.
        if (! hasColumn && columns.contains (attId, true))
            return false;

        if (hasColumn && ! db.execute ("ALTER TABLE mainTable DROP COLUMN " + attId))
            return false;

        if (! db.execute ("DELETE FROM attTable WHERE att_id=?", { attId }))
            return false;

        return hasColumn || db.changes() > 0;
    });
}

bool SablecordAudioProcessor::deleteAttribute (const juce::String& attId)
{
    if (! dropAttribute (currentDatabasePath(), attId))
    {
        Alerts::showAsync (*this, "Error deleting attribute", {});
        return false;
    }

    removeFilterSelectionGroup (attId);
    return true;
}

bool SablecordAudioProcessor::changeAttributeDefinition (const juce::String& code, const juce::String& attId,
                                                         const juce::String& value)
{
    auto column = attTableColumnForCode (code);

    if (column.isEmpty())
        return false;

    SqlConnection db (currentDatabasePath());

    if (db.execute ("UPDATE attTable SET " + column + "=? WHERE att_id=?", { value, attId }) && db.changes() > 0)
        return true;

    reportUnstoredChange();
    return false;
}
