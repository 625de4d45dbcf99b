#include "mainwindow/MainPanel.h"
#include "core/PluginProcessor.h"
#include "core/ThreadWithProgressBar.h"
#include "core/Veil.h"
#include "core/WalkResults.h"
#include "platform/FolderCollector.h"
#include "platform/NameBytes.h"

namespace
{
    constexpr int fullPathEntry = 2;

    // A drop's walk for files, and the catalogued ones left out, on a job under the busy
    // overlay: a dropped sample drive takes seconds, which must not pass inside a host's call.
    // Everything it reads is copied in when it is made.
    class DropWalkThread : public myThreadWithProgressBar
    {
    public:
        DropWalkThread (SablecordAudioProcessor* p, const juce::StringArray& droppedPaths, const juce::String& wildcard)
            : myThreadWithProgressBar ("Looking for files, please wait...", p), paths (droppedPaths),
              audioWildcard (wildcard), catalogued (WalkResults::cataloguedPathsOf (p->allRows))
        {
        }

        ~DropWalkThread() override
        {
            // The processor is going: the walk ends at its next entry.
            stopAndWait();
        }

        void run() override
        {
            progress = -1.0;
            dropped = TableDemoComponent::collectDroppedFiles (paths, audioWildcard, [this] { return threadShouldExit(); });

            if (dropped.refused || threadShouldExit())
                return;

            juce::StringArray found;
            found.ensureStorageAllocated (dropped.files.size());

            for (auto& file : dropped.files)
                found.add (file.getFullPathName());

            kept = WalkResults::withoutCatalogued (found, catalogued);
        }

        TableDemoComponent::DroppedFiles dropped;
        juce::StringArray kept;

    private:
        const juce::StringArray paths;
        const juce::String audioWildcard;
        const juce::StringArray catalogued;
    };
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
                                                                          const juce::String& audioWildcard,
                                                                          const platform::FolderCollector::ShouldStop& shouldStop)
{
    DroppedFiles result;
    juce::Array<juce::File> walked;

    for (auto& path : paths)
    {
        if (shouldStop && shouldStop())
            return result;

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
    result.files = platform::FolderCollector::forWildcard (audioWildcard).collect (walked, shouldStop, &result.problems);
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

    auto* p = processor;

    // Our own rows dragged out never come back as a file drop, so no drop is ignored here.
    p->acceptFileDrop = true;

    // The walk runs on its job; the files are offered (or the drop refused) once it has ended.
    auto job = std::make_unique<DropWalkThread> (p, paths, p->audioWildcard);

    myThreadWithProgressBar::start (std::move (job), [p] (DropWalkThread& walk, bool editorStillOpen)
    {
        // What would show belongs to the editor of the drop: with it gone (closed during the
        // walk) nothing is told, and only an add without the dialog still runs.
        if (walk.dropped.refused)
        {
            if (editorStillOpen)
                p->showMessage ("Files not added", refusalMessage (walk.dropped.extension), "Ok");

            return;
        }

        WalkResults::offerNewFiles (p, walk.kept, WalkResults::noticeFor (walk.dropped.problems), editorStillOpen);
    });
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
