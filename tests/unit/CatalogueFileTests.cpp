#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"

using namespace testsupport;

TEST (CatalogueFile, Placeholder)
{
    ReadyCatalogue catalogue;
    auto processor = catalogue.makeProcessor();
    EXPECT_TRUE (processor->databaseReady);
}
