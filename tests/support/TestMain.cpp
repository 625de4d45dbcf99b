#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "support/XlibSetup.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testsupport::prepareXlib();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
