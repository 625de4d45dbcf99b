/*
 * Checks the plugin processor as a host would see it: each instance's id and its entry in the
 * shared table of open preview files, the state a new instance starts in, and which output layouts
 * it accepts. Each test builds processors from a ReadyCatalogue declared first, so C++ destroys
 * the catalogue after the processors made from it.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"

using namespace testsupport;

TEST (Processor, InstancesHaveTheirOwnIdsAndPreviewEntries)
{
    ReadyCatalogue catalogue;
    auto first = catalogue.makeProcessor();
    auto second = catalogue.makeProcessor();

    for (auto* p : { first.get(), second.get() })
    {
        // Ids are five letters from the listed alphabet, with no digits or other characters.
        EXPECT_EQ (p->instanceId.length(), 5);
        EXPECT_TRUE (p->instanceId.containsOnly ("QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm"));
    }

    EXPECT_NE (first->instanceId, second->instanceId);

    // One table serves every instance, reached through a reference, so entries from both
    // processors sit in it together.
    auto& table = openPreviewFilesByInstance();
    table.set (first->instanceId, "/a.wav");
    table.set (second->instanceId, "/b.wav");
    auto secondId = second->instanceId;

    // Keys ignore case.
    EXPECT_EQ (table[first->instanceId.toLowerCase()], "/a.wav");

    // Destroying an instance removes its own entry and leaves the other instance's entry in place.
    first.reset();
    EXPECT_EQ (table.size(), 1);
    EXPECT_EQ (table[secondId], "/b.wav");
    second.reset();
    EXPECT_EQ (table.size(), 0);
}

TEST (Processor, StartsWithItsDefaultsAndAReadyCatalogue)
{
    ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();

    EXPECT_TRUE (p->databaseReady);
    EXPECT_TRUE (p->hasEditor());
    EXPECT_EQ (p->getName(), "Larkspindleton");
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_EQ (p->getNumPrograms(), 1);
    EXPECT_EQ (p->getTotalNumInputChannels(), 0);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);

    EXPECT_EQ (p->allStates->getTagName(), "ALLSTATES");
    EXPECT_EQ (p->toggleButtonsState->getTagName(), "TOGGLEBTNSSTATE");
    EXPECT_EQ (p->editorSize, "1100, 700");
    EXPECT_EQ (p->logicalOrAnd, "OR");
    EXPECT_EQ (p->selectedSearch, "All attributes");
    EXPECT_EQ (p->searchFileResult, "00");
    EXPECT_EQ (p->rootKey, 60);
    EXPECT_EQ (p->newFilesDialog, "1");
    EXPECT_EQ (p->formatManager.getNumKnownFormats() >= 4, true);
    EXPECT_EQ (p->previewFileSampleRate, 0);

    // The default typeface is one that is installed, so text is never drawn in a missing font.
    auto face = juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (15.0f));
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (face->getName())) << face->getName();

    // The editor is declared after the processor, so it is destroyed before the processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    EXPECT_NE (editor, nullptr);
}

TEST (Processor, OutputLayoutsUpToStereoAreSupported)
{
    ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();

    struct Case { juce::AudioChannelSet set; bool supported; };
    // Disabled, mono and stereo outputs pass; three- and six-channel sets are refused.
    const Case cases[] = { { juce::AudioChannelSet::disabled(), true }, { juce::AudioChannelSet::mono(), true },
                           { juce::AudioChannelSet::stereo(), true }, { juce::AudioChannelSet::createLCR(), false },
                           { juce::AudioChannelSet::create5point1(), false } };

    for (auto& c : cases)
    {
        // Only an output bus is added, which matches the processor's zero input channels.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.set);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.supported) << c.set.getDescription();
    }
}
