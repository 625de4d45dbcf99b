#pragma once

#include "catalogue/TextRows.h"
#include "platform/FolderCollector.h"

class SablecordAudioProcessor;

// The end of a walk for new files (a drop, the browser's add, the library scan): what it could
// not take is told in one message, and files the catalogue holds under another path are not
// offered again.
namespace WalkResults
{
    struct Notice
    {
        juce::String title, message;
        bool isEmpty() const noexcept { return title.isEmpty(); }
    };

    // Names that are not UTF-8 (up to five by name, else how many and the first) and folders
    // that could not be read (how many, and the first); empty when the walk took everything.
    Notice noticeFor (const platform::WalkProblems& problems);

    // The found paths, less those whose real path is the real path of a catalogued file kept
    // under another path (reached through a link, or the other way round). A path catalogued as
    // it is stays: the add job reports it as already there.
    juce::StringArray withoutCatalogued (const juce::StringArray& found, const TextRows& catalogueRows);

    // The same against the catalogued full paths alone: a copy of them can go to a job thread.
    juce::StringArray withoutCatalogued (const juce::StringArray& found, const juce::StringArray& cataloguedPaths);
    juce::StringArray cataloguedPathsOf (const TextRows& catalogueRows);

    // The catalogue's new files become these paths, offered in the new-files dialog when the
    // user wants it, else added at once; the notice comes with them (after the add, or over
    // the dialog), or alone when there is nothing to offer. Message thread. Returns at once:
    // the add runs as a job that the processor owns, and empties newFiles once it has ended.
    // When the window the walk began in has closed meanwhile, nothing is offered or told (a
    // later window never heard of it); an add without the dialog still runs, quietly.
    void offerNewFiles (SablecordAudioProcessor* processor, const juce::StringArray& paths, const Notice& notice,
                        bool windowStillOpen = true);
}
