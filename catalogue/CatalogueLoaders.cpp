#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"
#include "catalogue/ColumnTextPool.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // The text a cell reads as: NULL reads as an empty text.
    bool isSameText (const juce::String& loaded, const char* read) noexcept
    {
        return read == nullptr ? loaded.isEmpty() : std::strcmp (loaded.toRawUTF8(), read) == 0;
    }

    // Ids as the catalogue writes them: decimal digits without a leading zero.
    bool isPlainId (const char* t) noexcept
    {
        if (*t == 0 || *t == '0')
            return false;

        for (; *t != 0; ++t)
            if (*t < '0' || *t > '9')
                return false;

        return true;
    }

    bool isLowerId (const char* a, const char* b) noexcept
    {
        const auto la = std::strlen (a), lb = std::strlen (b);
        return la != lb ? la < lb : std::strcmp (a, b) < 0;
    }

    // The rows of the previous load, handed out by id in the order the file returns its rows;
    // whatever is not taken is deleted with this object.
    class PreviousRows
    {
    public:
        explicit PreviousRows (TextRows& loaded) { rows.swapWith (loaded); }

        juce::StringArray* take (const char* id)
        {
            if (id == nullptr)
                return nullptr;

            // The file returns its rows in ascending id order, as the last load did.
            for (; next < rows.size(); ++next)
            {
                auto* row = rows.getUnchecked (next);

                if (row == nullptr)
                    continue;

                auto* loadedId = row->getReference (0).toRawUTF8();

                if (std::strcmp (loadedId, id) == 0)
                {
                    rows.set (next++, nullptr, false);
                    return row;
                }

                if (! isPlainId (loadedId))
                    continue; // no row of the file has it

                if (! isPlainId (id) || isLowerId (id, loadedId))
                    return nullptr; // a row the last load did not have
            }

            return nullptr;
        }

    private:
        TextRows rows;
        int next = 0;
    };

    // Refills rows from a query; on a failure the rows read so far stay.
    void loadRows (const juce::String& path, const char* sql, TextRows& rows)
    {
        rows.clear();

        SqlConnection db (path);
        SqlStatement query (db, sql);

        while (query.next())
            rows.add (new juce::StringArray (query.row()));
    }
}

void SablecordAudioProcessor::loadCatalogueRows()
{
    // A reload mostly reads what is loaded already: the rows of the last load are kept until
    // the file's rows have been read, and a row whose id comes again is refilled in place,
    // keeping every text that did not change (no allocation, no release).
    PreviousRows previous (allRows);

    SqlConnection db (currentDatabasePath());
    SqlStatement query (db, "SELECT * FROM mainTable");
    std::vector<ColumnTextPool> pools;

    while (query.next())
    {
        const int columns = query.columnCount();

        if (columns == 0)
            continue;

        if ((int) pools.size() < columns)
            pools.resize ((size_t) columns);

        std::unique_ptr<juce::StringArray> row (previous.take (query.rawText (0)));

        if (row == nullptr)
        {
            row = std::make_unique<juce::StringArray>();
            row->ensureStorageAllocated (columns);
        }
        else if (row->size() > columns)
        {
            row->removeRange (columns, row->size() - columns);
        }

        for (int c = 0; c < columns; ++c)
        {
            auto* text = query.rawText (c);

            if (c >= row->size())
                row->add (pools[(size_t) c].textFor (text));
            else if (! isSameText (row->getReference (c), text))
                row->set (c, pools[(size_t) c].textFor (text));
        }

        allRows.add (row.release());
    }

    // The names come from the statement that read the rows, so they always describe them,
    // whatever another instance does to the file's columns meanwhile.
    if (const int columns = query.columnCount(); columns > 0)
    {
        mainTableColumns->clearQuick();

        for (int c = 0; c < columns; ++c)
            mainTableColumns->add (query.columnName (c));
    }
}

void SablecordAudioProcessor::loadMainTableColumns()
{
    mainTableColumns->clear();

    SqlConnection db (currentDatabasePath());
    CatalogueSchema::readColumnNames (db, "mainTable", *mainTableColumns);
}

void SablecordAudioProcessor::loadAttributes()
{
    loadRows (currentDatabasePath(), "SELECT * FROM attTable", attributeRows);
}

void SablecordAudioProcessor::loadExtensionSets()
{
    loadRows (currentDatabasePath(), "SELECT * FROM exteTable", extensionSetRows);
}
