/*
 * Finds a drag's source by walking up from the dragged component through its parents, and turns
 * dragged paths into file URIs for other applications.
 */
#include "mainwindow/FileDragSource.h"
#include "platform/FileUri.h"

FileDragSource* FileDragSource::of (juce::Component* sourceComponent)
{
    for (auto* c = sourceComponent; c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<FileDragSource*> (c))
            return source;

    return nullptr;
}

juce::StringArray FileDragSource::externalDragList (const juce::StringArray& paths)
{
    juce::StringArray uris;

    // Paths that are not absolute, such as relative or empty ones, are skipped, so the list can be
    // shorter than the paths given.
    for (auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            uris.add (platform::fileUri (juce::File (path)));

    return uris;
}
