#include "mainwindow/MainPanel.h"
#include "core/PluginProcessor.h"
#include "core/Veil.h"
#include "core/WalkResults.h"
#include "platform/FolderCollector.h"
#include "platform/NameBytes.h"

namespace
{
    constexpr int fullPathEntry = 2;
}

//==============================================================================
juce::String TableDemoComponent::extensionOfPath (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    return dot > path.lastIndexOfChar ('/') ? path.substring (dot) : juce::String();
}

juce::String TableDemoComponent::refusalMessage (const juce::String& extension)
{
    return "To be able to add these files, specify '" + extension + "' extension at Settings->Extensions Manager";
}

TableDemoComponent::DroppedFiles TableDemoComponent::collectDroppedFiles (const juce::StringArray& paths,
                                                                          const juce::String& audioWildcard)
{
    DroppedFiles result;
    juce::Array<juce::File> walked;

    for (auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File item (path);
        const auto bytes = path.toStdString();

        // A name that is not UTF-8 cannot be read for its extension; the walk notes it.
        if (platform::isValidUtf8 (bytes) && item.existsAsFile()
            && ! platform::FolderCollector::matchesWildcard (item, audioWildcard))
        {
            result.refused = true;
            result.extension = extensionOfPath (path);
            return result;
        }

        walked.add (item);
    }

    // One walk for the whole drop: a file dropped with the folder that holds it comes once.
    result.files = platform::FolderCollector::forWildcard (audioWildcard).collect (walked, {}, &result.problems);
    return result;
}

void TableDemoComponent::filesDropped (const juce::StringArray& paths, int x, int y)
{
    // A drop made while something is up over the window (a job, a question, a dialog, a menu)
    // is taken once that has ended, as if made then.
    if (Veil::isAnythingUpOver (*this))
    {
        juce::Component::SafePointer<TableDemoComponent> self (this);
        Veil::whenNothingIsUp (*this, [self, paths, x, y]
        {
            if (self != nullptr)
                self->filesDropped (paths, x, y);
        });
        return;
    }

    auto& proc = *processor;

    // Our own rows dragged out never come back as a file drop, so no drop is ignored here.
    proc.acceptFileDrop = true;

    const auto dropped = collectDroppedFiles (paths, proc.audioWildcard);

    if (dropped.refused)
    {
        proc.showMessage ("Files not added", refusalMessage (dropped.extension), "Ok");
        return;
    }

    juce::StringArray found;

    for (auto& file : dropped.files)
        found.add (file.getFullPathName());

    WalkResults::offerNewFiles (&proc, WalkResults::withoutCatalogued (found, proc.allRows),
                                WalkResults::noticeFor (dropped.problems));
}

void TableDemoComponent::itemDropped (const SourceDetails& details)
{
    // Our own rows dropped back on the table change nothing.
    if (details.sourceComponent.get() == &table)
        return;

    processor->browserAddPending = true;
}

//==============================================================================
void TableDemoComponent::dragOperationStarted (const SourceDetails& details)
{
    if (details.sourceComponent.get() != &table || table.getNumSelectedRows() == 0)
        return;

    auto& proc = *processor;
    proc.selectedIds->clear();
    dragFileList = std::make_unique<juce::StringArray>();

    for (int i = 0; i < table.getNumSelectedRows(); ++i)
    {
        const int row = table.getSelectedRow (i);
        proc.selectedIds->add (rowText (row, 0));
        dragFileList->add (rowText (row, fullPathEntry));
    }
}

juce::StringArray TableDemoComponent::filesForExternalDrag (const SourceDetails& details)
{
    if (details.sourceComponent.get() != &table || dragFileList == nullptr)
        return {};

    juce::StringArray files;

    for (auto& path : *dragFileList)
        if (juce::File::isAbsolutePath (path))
            files.add (path);

    return files;
}
