/*
 * Builds the property panel's rows, each holding a label, a value, an editor kind and the column
 * it edits. One builder reads a catalogued file from the shown rows; the other reads a file still
 * waiting to be added. Each builder clears its list first, so a missing source leaves the panel
 * empty. The catalogued builder shows only attributes whose flag at index 6 (in_att in the
 * attribute table layout) is "1". Both builders show user attributes with the label and kind held
 * at indexes 1 and 2.
 */
#include "core/PluginProcessor.h"
#include "catalogue/CatalogueInserter.h"

namespace
{
    void addLine (TextRows& rows, const juce::String& label, const juce::String& value,
                  const juce::String& kind, const juce::String& column)
    {
        rows.add (new juce::StringArray (label, value, kind, column));
    }

    // Index 0 holds the attribute id and index 6 the in_att flag, following the attribute table's
    // column order.
    const juce::StringArray* attributeShownInPanel (const TextRows& attributes, const juce::String& column)
    {
        for (auto* attribute : attributes)
            if ((*attribute)[0] == column && (*attribute)[6] == "1")
                return attribute;

        return nullptr;
    }
}

void SablecordAudioProcessor::buildPropertyRows (int selectedCount)
{
    selectionPropertyRows.clear();

    if (selectedCount <= 0)
        return;

    // A null selectedIds is handled as an empty selection.
    const juce::StringArray ids (selectedIds != nullptr ? *selectedIds : juce::StringArray());
    const bool oneFile = ids.size() < 2;
    // A multiple selection shows the file whose id comes last in the selection.
    const auto& sourceId = oneFile ? ids[0] : ids[ids.size() - 1];

    const juce::StringArray* source = nullptr;

    for (auto* row : shownRows)
    {
        if (row != nullptr && (*row)[0] == sourceId)
        {
            source = row;
            break;
        }
    }

    if (source == nullptr)
        return;

    static const char* const fixedLabels[] = { "", "Filename", "Fullpath", "Size", "Type", "Addition Time",
                                               "Duration", "Channels", "Bit Depth", "Sample Rate", "Comments" };

    // Types written by typeWithReader start with "Audio". The seed type for unreadable files,
    // "audio Unknown Format", does not, because this test keeps case.
    const bool isAudio = (*source)[4].startsWith ("Audio");

    // Positions follow the main table columns, so position 1 is file_name and 10 is comments,
    // matching fixedLabels.
    for (int p = 1; p < source->size(); ++p)
    {
        auto& column = (*mainTableColumns)[p];
        auto* attribute = attributeShownInPanel (attributeRows, column);

        if (attribute == nullptr)
            continue;

        auto& value = (*source)[p];

        // Fixed facts appear only for a single selection, and the file name is the one editable
        // line. Comments are shown for any selection.
        if (p <= 9)
        {
            if (! oneFile)
                continue;

            // Audio facts only for files read as audio that have them.
            if (p >= 6 && ! (isAudio && value.isNotEmpty()))
                continue;

            addLine (selectionPropertyRows, fixedLabels[p], value, p == 1 ? "text" : "static", column);
        }
        else if (p == 10)
        {
            addLine (selectionPropertyRows, fixedLabels[p], value, "multitext", column);
        }
        else if (column.startsWith ("att_"))
        {
            addLine (selectionPropertyRows, (*attribute)[1], value, (*attribute)[2], column);
        }
    }
}

void SablecordAudioProcessor::buildNewFilePropertyRows (int selectedCount, const juce::StringArray& fileList)
{
    newFilePropertyRows.clear();

    juce::StringArray presetColumns;

    for (auto* attribute : attributeRows)
        if ((*attribute)[0] == "comments" || (*attribute)[0].startsWith ("att_"))
            presetColumns.add ((*attribute)[0]);

    for (auto* pending : newFiles)
    {
        // Pending entries hold the path at index 0, and only the first listed file is shown.
        if (pending == nullptr || (*pending)[0] != fileList[0])
            continue;

        // The last waiting file with that path wins.
        newFilePropertyRows.clear();

        auto& path = (*pending)[0];
        auto presets = CatalogueInserter::presetsOf (*pending, presetColumns);

        auto presetFor = [&presets] (const juce::String& column)
        {
            for (auto& preset : presets)
                if (preset.first == column)
                    return preset.second;

            return juce::String();
        };

        for (auto* attribute : attributeRows)
        {
            auto& attId = (*attribute)[0];

            // "/m/song.wav" shows "song". The file name and path lines appear only when one file
            // is selected.
            if (selectedCount == 1 && attId == "file_name")
            {
                auto name = path.fromLastOccurrenceOf ("/", false, false);
                addLine (newFilePropertyRows, "Filename", name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name,
                         "text", "file_name");
            }
            else if (selectedCount == 1 && attId == "full_path")
            {
                addLine (newFilePropertyRows, "Fullpath", path, "static", "full_path");
            }
            else if (attId == "comments")
            {
                addLine (newFilePropertyRows, "Comments", presetFor (attId), "multitext", "comments");
            }
            else if (attId.startsWith ("att_"))
            {
                addLine (newFilePropertyRows, (*attribute)[1], presetFor (attId), (*attribute)[2], attId);
            }
        }
    }
}
