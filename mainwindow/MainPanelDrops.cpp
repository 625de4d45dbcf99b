#include "mainwindow/MainPanel.h"
#include "core/AddFilesThread.h"
#include "core/PluginProcessor.h"
#include "dialogs/NewFilesDialog.h"
#include "platform/FolderCollector.h"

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

        if (item.existsAsFile() && ! platform::FolderCollector::matchesWildcard (item, audioWildcard))
        {
            result.refused = true;
            result.extension = extensionOfPath (path);
            return result;
        }

        walked.add (item);
    }

    // One walk for the whole drop: a file dropped with the folder that holds it comes once.
    result.files = platform::FolderCollector::forWildcard (audioWildcard).collect (walked);
    return result;
}

void TableDemoComponent::filesDropped (const juce::StringArray& paths, int, int)
{
    auto& proc = *processor;

    // Our own rows dragged out never come back as a file drop, so no drop is ignored here.
    proc.acceptFileDrop = true;

    const auto dropped = collectDroppedFiles (paths, proc.audioWildcard);

    if (dropped.refused)
    {
        proc.showMessage ("Files not added", refusalMessage (dropped.extension), "Ok");
        return;
    }

    proc.newFiles.clear();

    for (auto& file : dropped.files)
        proc.newFiles.add (new juce::StringArray (file.getFullPathName()));

    if (proc.newFiles.isEmpty())
        return;

    if (proc.newFilesDialog == "1")
    {
        proc.openNewFilesDialog ("Adding new files");
        return;
    }

    // The job runs the message loop; this panel may be gone when it returns.
    auto* p = processor;
    {
        AddFilesThread job (p);
        job.runThread();
    }
    p->newFiles.clear();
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
