#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PluginProcessor.h"
#include "mainwindow/SearchBar.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace
{
    struct SearchBarTest : ::testing::Test
    {
        void SetUp() override
        {
            processor = catalogue.makeProcessor();
            auto& rows = processor->attributeRows;
            rows.clear();
            // att_id, att_name, type, items, in_filter, in_table, in_att, in_search
            rows.add (new juce::StringArray (texts ({ "file_name", "File Name", "text", "", "0", "1", "1", "1" })));
            rows.add (new juce::StringArray (texts ({ "type", "Type", "static", "", "1", "1", "1", "0" })));
            rows.add (new juce::StringArray (texts ({ "att_Mood", "", "combo", "", "1", "1", "1", "1" })));
            rows.add (new juce::StringArray (texts ({ "att_Genre", "Genre", "combo", "", "1", "1", "1", "1" })));

            processor->filterSelections.add (new juce::StringArray (texts ({ "att_Genre", "Techno", "House" })));
            processor->filterSelections.add (new juce::StringArray (texts ({ "type", "Audio WAV file" })));
        }

        SearchFilterClass& makeBar (const juce::String& storedText = {}, const juce::String& storedChoice = "All attributes")
        {
            {
                const juce::ScopedLock sl (processor->stateLock);
                processor->searchString = storedText;
                processor->selectedSearch = storedChoice;
            }

            bar = std::make_unique<SearchFilterClass> (processor.get());
            bar->setSize (630, 27);
            pumpMessages (30);   // the combo box's choice arrives asynchronously
            return *bar;
        }

        void typeAndReturn (const juce::String& text)
        {
            bar->searchEditor.setText (text, false);
            bar->textEditorReturnKeyPressed (bar->searchEditor);
        }

        void clearFlags()
        {
            processor->filtersNeedRefresh = false;
            processor->tableNeedsRefresh = false;
        }

        juce::String stored (bool choice = false) const
        {
            const juce::ScopedLock sl (processor->stateLock);
            return choice ? processor->selectedSearch : processor->searchString;
        }

        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
        std::unique_ptr<SearchFilterClass> bar;
    };
}

TEST_F (SearchBarTest, ShowsTheStoredSearchAndTheSearchableAttributes)
{
    auto& b = makeBar ("kick", "Genre");
    auto& combo = *b.attributeCombo;

    EXPECT_EQ (b.searchEditor.getText(), "kick");
    EXPECT_TRUE (b.resetButton.isVisible());
    EXPECT_TRUE (b.resetButton.isEnabled());
    EXPECT_EQ (b.resetButton.getName(), "btnReset");
    EXPECT_EQ (b.resetButton.getButtonText(), "reset");
    EXPECT_EQ (b.searchIcon->getName(), "btnPlay");
    EXPECT_EQ (b.searchEditor.getTextToShowWhenEmpty(), "enter searching text... ");
    EXPECT_EQ (b.searchEditor.findColour (juce::TextEditor::textColourId).getARGB(), 0xffd3d3d3u);
    EXPECT_EQ (b.searchEditor.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0x19d3d3d3u);
    EXPECT_EQ (b.searchEditor.findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);
    EXPECT_EQ (b.searchEditor.findColour (juce::TextEditor::focusedOutlineColourId).getAlpha(), 0);

    // A searchable attribute without a name takes its id but shows no item.
    ASSERT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (combo.getItemText (0), "All attributes");
    EXPECT_EQ (combo.getItemId (0), 1);
    EXPECT_EQ (combo.getItemText (1), "File Name");
    EXPECT_EQ (combo.getItemId (1), 2);
    EXPECT_EQ (combo.getItemText (2), "Genre");
    EXPECT_EQ (combo.getItemId (2), 4);
    EXPECT_EQ (combo.getText(), "Genre");
    EXPECT_FALSE (combo.getWantsKeyboardFocus());

    // The stored choice was found, so the first Return always runs the search.
    EXPECT_TRUE (b.attributeChoiceChanged);

    // No stored text: no reset button; a choice that no longer exists selects nothing.
    auto& other = makeBar ({}, "Deleted attribute");
    EXPECT_FALSE (other.resetButton.isVisible());
    EXPECT_EQ (other.attributeCombo->getSelectedId(), 0);
    EXPECT_FALSE (other.attributeChoiceChanged);
}

TEST_F (SearchBarTest, ASearchStoresTheCleanTextClearsTheFiltersAndFlagsTheViews)
{
    auto& b = makeBar();
    processor->toggleButtonsState = std::make_unique<juce::XmlElement> ("TOGGLEBTNSSTATE");
    processor->addFilterSelectionGroup ("att_Genre");
    processor->updateFilterSelection ("newatt", "Techno", "att_Genre");
    auto* tickedGenres = processor->toggleButtonsState->getChildByName ("att_Genre");
    ASSERT_NE (tickedGenres, nullptr);
    ASSERT_EQ (tickedGenres->getNumAttributes(), 1);

    typeAndReturn ("   kick  ");

    EXPECT_EQ (b.searchEditor.getText(), "kick");
    EXPECT_EQ (stored(), "kick");
    EXPECT_EQ (stored (true), "All attributes");
    EXPECT_TRUE (processor->fromSearch);
    EXPECT_TRUE (processor->searchAllAttributes);
    EXPECT_TRUE (processor->filtersNeedRefresh);
    EXPECT_TRUE (processor->tableNeedsRefresh);
    EXPECT_FALSE (b.attributeChoiceChanged);
    EXPECT_TRUE (b.resetButton.isVisible());
    EXPECT_EQ (b.resetButton.getBounds(), juce::Rectangle<int> (580, 0, 50, 23));

    // Filter selections are gone, from the saved state too, each group cut back to its attribute.
    EXPECT_EQ (tickedGenres->getNumAttributes(), 0);
    EXPECT_NE (processor->toggleButtonsState->getChildByName ("att_Genre"), nullptr);
    ASSERT_EQ (processor->filterSelections.size(), 2);
    EXPECT_EQ (*processor->filterSelections[0], texts ({ "att_Genre" }));
    EXPECT_EQ (*processor->filterSelections[1], texts ({ "type" }));

    // The same text with the same choice changes nothing.
    clearFlags();
    processor->filterSelections[0]->add ("Techno");
    typeAndReturn ("kick ");
    EXPECT_FALSE (processor->filtersNeedRefresh);
    EXPECT_FALSE (processor->tableNeedsRefresh);
    EXPECT_EQ (processor->filterSelections[0]->size(), 2);

    // Another attribute: the same text searches that attribute alone.
    b.attributeCombo->setSelectedId (2, juce::sendNotificationSync);
    typeAndReturn ("kick");
    EXPECT_EQ (stored (true), "File Name");
    EXPECT_FALSE (processor->searchAllAttributes);
    EXPECT_TRUE (processor->tableNeedsRefresh);

    // Long texts are cut to 64 characters, in the field too.
    typeAndReturn (juce::String::repeatedString ("x", 70));
    EXPECT_EQ (stored().length(), 64);
    EXPECT_EQ (b.searchEditor.getText(), stored());

    // An empty text after a search: search mode stays, so every row shows; no reset button.
    clearFlags();
    typeAndReturn ("  ");
    EXPECT_EQ (stored(), "");
    EXPECT_TRUE (processor->fromSearch);
    EXPECT_TRUE (processor->tableNeedsRefresh);
    EXPECT_FALSE (b.resetButton.isVisible());
}

TEST_F (SearchBarTest, ResetEmptiesTheSearch)
{
    auto& b = makeBar ("snare");
    typeAndReturn ("snare");   // the choice notification makes this run
    clearFlags();

    b.resetButton.setToggleState (false, juce::dontSendNotification);
    b.buttonClicked (&b.resetButton);
    EXPECT_EQ (b.searchEditor.getText(), "");
    EXPECT_EQ (stored(), "");
    EXPECT_TRUE (processor->fromSearch);
    EXPECT_TRUE (processor->tableNeedsRefresh);
    EXPECT_FALSE (b.resetButton.isVisible());
    EXPECT_FALSE (b.resetButton.isEnabled());

    // With nothing stored and the same choice a reset does nothing.
    clearFlags();
    b.buttonClicked (&b.resetButton);
    EXPECT_FALSE (processor->tableNeedsRefresh);
}

TEST_F (SearchBarTest, AResetAskedByAnotherViewWaitsForTheFiltersAndForJobs)
{
    auto& b = makeBar ("hat");
    auto* comboBefore = b.attributeCombo.get();
    processor->searchNeedsRefresh = true;

    // Not while the filter panel rebuilds, nor while a job pumps the message loop.
    processor->filtersNeedRefresh = true;
    b.timerCallback();
    processor->filtersNeedRefresh = false;
    processor->modalJobsRunning = 1;
    b.timerCallback();
    EXPECT_TRUE (processor->searchNeedsRefresh);
    EXPECT_EQ (b.searchEditor.getText(), "hat");

    // The Attributes Manager asked for the new list: the running search stays shown.
    processor->modalJobsRunning = 0;
    processor->attributeRows.add (new juce::StringArray (texts ({ "att_Key", "Key", "combo", "", "0", "0", "1", "1" })));
    b.timerCallback();
    EXPECT_FALSE (processor->searchNeedsRefresh);
    EXPECT_EQ (b.searchEditor.getText(), "hat");
    EXPECT_TRUE (b.resetButton.isVisible());
    EXPECT_NE (b.attributeCombo.get(), comboBefore);
    EXPECT_EQ (b.attributeCombo->getNumItems(), 4);     // the new list
    EXPECT_EQ (b.attributeCombo->getText(), "All attributes");
    EXPECT_TRUE (b.attributeCombo->isVisible());
    EXPECT_EQ (b.getTimerInterval(), 5000);

    // The filter panel ended the search: the field and the reset button go.
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->searchString = {};
    }
    processor->searchNeedsRefresh = true;
    b.timerCallback();
    EXPECT_FALSE (processor->searchNeedsRefresh);
    EXPECT_EQ (b.searchEditor.getText(), "");
    EXPECT_FALSE (b.resetButton.isVisible());
    EXPECT_FALSE (b.resetButton.isEnabled());
}

TEST_F (SearchBarTest, ASearchRunSupersedesAnEarlierResetRequest)
{
    auto& b = makeBar();

    // A tick ended the search and asked the bar to reset; a new search runs before the bar's
    // timer came, and an attribute became searchable meanwhile.
    processor->fromSearch = false;
    processor->searchNeedsRefresh = true;
    processor->attributeRows.add (new juce::StringArray (texts ({ "att_Key", "Key", "combo", "", "0", "0", "1", "1" })));
    typeAndReturn ("hats");
    EXPECT_FALSE (processor->searchNeedsRefresh);
    EXPECT_EQ (b.attributeCombo->getNumItems(), 4);
    EXPECT_EQ (b.attributeCombo->getText(), "All attributes");

    // The filter panel rebuilds; then the bar's timer: the search in force stays on screen.
    clearFlags();
    b.timerCallback();
    EXPECT_EQ (stored(), "hats");
    EXPECT_TRUE (processor->fromSearch);
    EXPECT_EQ (b.searchEditor.getText(), "hats");
    EXPECT_TRUE (b.resetButton.isVisible());
    EXPECT_TRUE (b.resetButton.isEnabled());
}

TEST_F (SearchBarTest, KeepsThirtySeventySplitAtAnyWidth)
{
    auto& b = makeBar ("kick");

    struct Case { int width; juce::Rectangle<int> combo, field, reset; };
    const Case cases[] = {
        { 630, { 45, 0, 189, 23 }, { 239, 0, 396, 23 }, { 580, 0, 50, 23 } },
        { 485, { 45, 0, 145, 23 }, { 195, 0, 294, 23 }, { 435, 0, 50, 23 } },   // the narrowest main column
    };

    for (auto& c : cases)
    {
        b.setSize (c.width, 27);
        EXPECT_EQ (b.searchIcon->getBounds(), juce::Rectangle<int> (2, 3, 41, 20));
        EXPECT_EQ (b.attributeCombo->getBounds(), c.combo) << c.width;
        EXPECT_EQ (b.searchEditor.getBounds(), c.field) << c.width;
        EXPECT_EQ (b.resetButton.getBounds(), c.reset) << c.width;
    }
}
