/*
 * Builds wildcard patterns from the extension sets in exteTable, and adds, changes and deletes
 * those sets in the database. A rename or deletion reaches the rows of mainTable typed by the
 * set's name in the same transaction. After a successful rename the filter selections follow too.
 * The seed set can be neither renamed nor deleted: the public methods check this before opening
 * the database, and the store methods check it again.
 */
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"
#include "core/Alerts.h"

#include <cstring>

namespace
{
    // The seed set "Audio" keeps its name and cannot be deleted.
    const juce::String seedSetId { "1" };
    const juce::String refusedList { "wav,mp3,ogg" };

    // Maps an edit code to the exteTable column it changes. Any other code gives an empty name,
    // which storeExtensionSetChange refuses.
    juce::String extensionSetColumnForCode (const juce::String& code)
    {
        if (code == "2") return "name";
        if (code == "3") return "ext_array";
        return {};
    }
}

// Set rows hold the comma-separated extension list at index 2 and the enabled flag at 4; the row
// at skippedIndex is left out. For example, the lists "wav,aif" and "mp3" give
// "*.wav;*.aif;*.mp3".
juce::String SablecordAudioProcessor::wildcardOf (const TextRows& sets, bool enabledOnly, int skippedIndex)
{
    // "*." before each listed extension, ";" between them, written in one pass over each list.
    juce::MemoryOutputStream pattern;
    bool first = true;

    for (int i = 0; i < sets.size(); ++i)
    {
        auto& set = *sets.getUnchecked (i);

        if (i == skippedIndex || (enabledOnly && set[4] != "1"))
            continue;

        if (! first)
            pattern << ";";

        first = false;
        pattern << "*.";

        const auto& list = set[2];
        const auto* start = list.toRawUTF8();
        const auto* const end = start + list.getNumBytesAsUTF8();

        // The search is bounded by the list's byte count, so it finds only this list's commas.
        // Each comma becomes ";*.".
        while (auto* comma = static_cast<const char*> (std::memchr (start, ',', (size_t) (end - start))))
        {
            pattern.write (start, (size_t) (comma - start));
            pattern << ";*.";
            start = comma + 1;
        }

        // Writes the part after the last comma, or the whole list when it holds no comma.
        pattern.write (start, (size_t) (end - start));
    }

    return pattern.toUTF8();
}

juce::String SablecordAudioProcessor::buildEnabledWildcard()
{
    audioWildcard = {};
    loadExtensionSets();
    // Only enabled sets (flag "1") go into the shared pattern.
    audioWildcard = wildcardOf (extensionSetRows, true);
    return audioWildcard;
}

juce::String SablecordAudioProcessor::buildWildcardExcept (int setIndex)
{
    // Only a test pattern for the Extensions Manager: the shared pattern stays as it is.
    loadExtensionSets();
    return wildcardOf (extensionSetRows, false, setIndex);
}

bool SablecordAudioProcessor::addExtensionSet (const juce::String& name, const juce::String& extensions)
{
    auto cleanName = sanitizeName (name);
    auto list = normaliseExtensionList (extensions);

    // The list is normalised first, so text with no letters or digits comes out empty and is
    // refused. A list equal to refusedList is refused as well.
    if (list.isEmpty() || list == refusedList)
    {
        Alerts::showAsync (*this, "Incorrect extensions array", {});
        return false;
    }

    SqlConnection db (currentDatabasePath());

    // New sets are typed 'user' and start enabled.
    if (! db.execute ("INSERT INTO exteTable (name,ext_array,type,enabled) VALUES (?, ?, 'user', '1')", { cleanName, list }))
    {
        Alerts::showAsync (*this, "Error adding extension", {});
        return false;
    }

    return true;
}

bool SablecordAudioProcessor::isSeedExtensionSet (const juce::String& setId)
{
    return setId == seedSetId;
}

bool SablecordAudioProcessor::storeExtensionSetChange (const juce::String& databaseFile, const juce::String& code,
                                                       const juce::String& setId, const juce::String& newValue,
                                                       const juce::String& oldName)
{
    auto column = extensionSetColumnForCode (code);
    auto renaming = (code == "2");

    // Only codes 2 and 3 have a column. That column is checked against the schema because it is
    // joined into the SQL text rather than bound as a parameter.
    if ((renaming && isSeedExtensionSet (setId)) || column.isEmpty() || ! CatalogueSchema::isSafeColumnName (column))
        return false;

    SqlConnection db (databaseFile);

    // The set and the rows typed by its name change together or not at all.
    return db.transaction ([&]
    {
        return db.execute ("UPDATE exteTable SET " + column + "=? WHERE id=?", { newValue, setId })
               && (! renaming || db.execute ("UPDATE mainTable SET type=? WHERE type=?", { newValue, oldName }));
    });
}

bool SablecordAudioProcessor::storeExtensionSetDeletion (const juce::String& databaseFile, const juce::String& setId,
                                                         const juce::String& setName)
{
    if (isSeedExtensionSet (setId))
        return false;

    SqlConnection db (databaseFile);

    return db.transaction ([&]
    {
        // Deleting a set also deletes the catalogue rows typed by its name, in the same
        // transaction.
        return db.execute ("DELETE FROM exteTable WHERE id=?", { setId })
               && db.execute ("DELETE FROM mainTable WHERE type=?", { setName });
    });
}

void SablecordAudioProcessor::followExtensionSetRename (const juce::String& oldName, const juce::String& newName)
{
    for (auto* group : filterSelections)
    {
        // Only groups whose first entry is "type" hold set names. In each, only the first entry
        // equal to the old name is replaced.
        if (group->getReference (0) != "type")
            continue;

        for (int i = 1; i < group->size(); ++i)
        {
            if (group->getReference (i) == oldName)
            {
                group->set (i, newName);
                break;
            }
        }
    }

    // The saved selection state follows as well, moving the value from the old name's hashed key
    // to the new one's.
    renameTypeInFilterSelection (oldName, newName);
}

bool SablecordAudioProcessor::changeExtensionSet (const juce::String& code, const juce::String& setId,
                                                  const juce::String& newValue, const juce::String& oldName)
{
    auto renaming = (code == "2");

    // This check comes before the store call, so a seed rename returns false without showing the
    // alert below.
    if (renaming && isSeedExtensionSet (setId))
        return false;

    if (! storeExtensionSetChange (currentDatabasePath(), code, setId, newValue, oldName))
    {
        Alerts::showAsync (*this, "Extension changing error", {});
        return false;
    }

    // Filter selections are updated only after the database change has succeeded.
    if (renaming)
        followExtensionSetRename (oldName, newValue);

    return true;
}

bool SablecordAudioProcessor::deleteExtensionSet (const juce::String& setId, const juce::String& setName)
{
    if (isSeedExtensionSet (setId))
        return false;

    if (! storeExtensionSetDeletion (currentDatabasePath(), setId, setName))
    {
        Alerts::showAsync (*this, "Error", "Error Deleting Extension");
        return false;
    }

    return true;
}
