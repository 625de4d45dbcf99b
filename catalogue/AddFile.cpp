#include "core/PluginProcessor.h"
#include "catalogue/CatalogueInserter.h"

bool SablecordAudioProcessor::addFileToDatabase (const juce::StringArray& pendingFile)
{
    CatalogueInserter inserter (currentDatabasePath());
    return inserter.insert (pendingFile);
}
