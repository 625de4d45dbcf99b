#include "core/PluginProcessor.h"
#include "catalogue/CatalogueInserter.h"

bool SablecordAudioProcessor::addFileToDatabase (const juce::StringArray& pendingFile)
{
    // A path the catalogue already holds is not stored again.
    CatalogueInserter inserter (databasePath);
    return inserter.insert (pendingFile) == CatalogueInserter::Outcome::stored;
}
