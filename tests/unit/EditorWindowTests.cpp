/*
 * Tests the plugin editor window opened over a processor built on a prepared catalogue. It covers
 * size parsing and limits, the stretchable row of left panel, bar and main panel, and the sizes
 * written back to the processor on close. It also covers the status bar tooltip, the overlays the
 * editor fits to itself, and pictures taken on screen. Each test opens editors through the
 * processor's createEditor; the processor outlives them and holds what they share: look and feel,
 * status tooltip, dialog windows and stored sizes. Tests that need a screen skip without one. A
 * small generator writes stereo WAV files so that the pictures show a catalogue of real audio with
 * one file previewed.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"
#include "core/ProgressOverlay.h"
#include "dialogs/FileBrowser.h"
#include "dialogs/MissingFilesWindow.h"
#include "dialogs/Preferences.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/PluginEditor.h"
#include "mainwindow/PreviewPlayer.h"
#include "mainwindow/StatusTooltip.h"
#include "support/TestSupport.h"

#include <functional>
#include <type_traits>

namespace
{
    bool haveDisplay()
    {
        // Without a primary display, as on a headless machine, no window can be opened.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    struct EditorTest : ::testing::Test
    {
        void SetUp() override
        {
            // GTEST_SKIP in SetUp skips the test body as well, and returning here leaves processor
            // null.
            if (! haveDisplay())
                GTEST_SKIP() << "needs a display";

            processor = catalogue.makeProcessor();
            ASSERT_TRUE (processor->databaseReady);
        }

        std::unique_ptr<SablecordProcessorEditor> open()
        {
            // createEditor hands back a raw pointer the caller owns. The cast gives null if the
            // editor is of another type, which the tests check before use.
            auto* editor = dynamic_cast<SablecordProcessorEditor*> (processor->createEditor());
            return std::unique_ptr<SablecordProcessorEditor> (editor);
        }

        // Left panel, bar and main panel share the row from x 5; the status bar sits below.
        static void expectRowLayout (SablecordProcessorEditor& editor, int leftWidth)
        {
            // Margins of 5 around a 5-pixel bar and an 18-pixel status bar: at h 700 the panels
            // span y 5 to 672, and the status bar spans y 677 to 695. Widths add up as 5 + left +
            // 5 + main + 5 = w.
            const int w = editor.getWidth(), h = editor.getHeight();
            EXPECT_EQ (editor.leftPanel->getBounds(), juce::Rectangle<int> (5, 5, leftWidth, h - 33));
            EXPECT_EQ (editor.layoutBar.getBounds(), juce::Rectangle<int> (5 + leftWidth, 5, 5, h - 33));
            EXPECT_EQ (editor.mainPanel->getBounds(), juce::Rectangle<int> (10 + leftWidth, 5, w - 15 - leftWidth, h - 33));
            EXPECT_EQ (editor.statusBar.getBounds(), juce::Rectangle<int> (5, h - 23, w - 10, 18));
        }

        testsupport::ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
    };
}

TEST (EditorSize, StoredTextsGiveASizeWithinTheLimits)
{
    struct Case { const char* text; int width, height; };
    // Anything but two positive whole numbers around a comma gives the default 1100 × 700. Valid
    // sizes are clamped into 905–4000 × 600–2700, so 300,200 becomes 905,600.
    const Case cases[] = {
        { "1100, 700", 1100, 700 },     // the host state's default, with a blank
        { "1300,800", 1300, 800 },      // as the editor writes it
        { " 950 , 640 ", 950, 640 },
        { "", 1100, 700 },
        { "abc", 1100, 700 },
        { "1100", 1100, 700 },          // no comma
        { "1100,", 1100, 700 },
        { ",700", 1100, 700 },
        { "12x,700", 1100, 700 },
        { "-5,700", 1100, 700 },
        { "0,0", 1100, 700 },
        { "1.5,700", 1100, 700 },
        { "99999999999,700", 1100, 700 },
        { "300,200", 905, 600 },        // brought inside the limits
        { "5000,3000", 4000, 2700 },
        { "905,2700", 905, 2700 },
    };

    for (auto& c : cases)
        EXPECT_EQ (SablecordProcessorEditor::parseEditorSize (c.text), juce::Point<int> (c.width, c.height))
            << "\"" << c.text << "\"";
}

TEST_F (EditorTest, OpensAtTheDefaultSizeWithTheStretchableLayout)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 700);
    // The look and feel is owned by the processor, so it outlives each editor that uses it.
    EXPECT_EQ (&editor->getLookAndFeel(), processor->lookAndFeel.get());

    // 1090 pixels for preferred sizes 210 + 5 + 800: the layout shares the surplus out
    // between the two panels in proportion to their preferred sizes.
    expectRowLayout (*editor, 226);
    // Surplus 1090 − 1015 = 75: the left panel gets 210 + 75 × 210 / 1010 ≈ 226, and the main
    // panel gets 1090 − 226 − 5 = 859.
    EXPECT_EQ (editor->mainPanel->getWidth(), 859);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The constrainer uses the same limits that parseEditorSize clamps to.
    EXPECT_EQ (constrainer->getMinimumWidth(), 905);
    EXPECT_EQ (constrainer->getMinimumHeight(), 600);
    EXPECT_EQ (constrainer->getMaximumWidth(), 4000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2700);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorTest, AtTheMinimumSizeEveryItemIsAtItsMinimum)
{
    auto editor = open();
    editor->setSize (905, 600);
    // Row 905 − 10 = 895 = 190 + 5 + 700, so nothing above the minimums is left over.
    expectRowLayout (*editor, 190);
    EXPECT_EQ (editor->mainPanel->getWidth(), 700);

    // The left panel cannot be dragged wider than 30 % of the row.
    editor->setSize (1400, 800);
    // Item 1 is the bar. Asking for 1000 is capped to 30 % of the 1390-pixel row, 417 pixels.
    editor->layout.setItemPosition (1, 1000);
    editor->resized();
    EXPECT_EQ (editor->leftPanel->getWidth(), (int) (0.3 * 1390));
}

TEST_F (EditorTest, ClosingWritesSizesBackAndReopeningRestoresThem)
{
    int leftWidth = 0, mainWidth = 0;
    {
        auto editor = open();
        editor->setSize (1300, 800);
        editor->layout.setItemPosition (1, 250);
        editor->resized();
        leftWidth = editor->leftPanel->getWidth();
        mainWidth = editor->mainPanel->getWidth();
        ASSERT_EQ (leftWidth, 250);
        EXPECT_NE (processor->statusTooltip, nullptr);
    }

    // The size is stored without a blank, leftSizeBar holds the left width and leftSizeBar2 the
    // main width, and the tooltip pointer is cleared.
    EXPECT_EQ (processor->editorSize, "1300,800");
    EXPECT_EQ (processor->leftSizeBar, leftWidth);
    EXPECT_EQ (processor->leftSizeBar2, mainWidth);
    EXPECT_EQ (processor->statusTooltip, nullptr);

    // A second editor reads these stored values back.
    auto editor = open();
    EXPECT_EQ (editor->getWidth(), 1300);
    EXPECT_EQ (editor->getHeight(), 800);
    EXPECT_EQ (editor->leftPanel->getWidth(), leftWidth);
    EXPECT_EQ (editor->mainPanel->getWidth(), mainWidth);
}

TEST_F (EditorTest, StatusBarIsAReadOnlyTooltipLineWithoutOutline)
{
    auto editor = open();
    auto& bar = editor->statusBar;
    // The name is built from the instance id, which keeps it apart from other plugin instances.
    EXPECT_EQ (bar.getName(), processor->instanceId + "_tooltip");
    EXPECT_TRUE (bar.isReadOnly());
    EXPECT_TRUE (bar.getMouseCursor() == juce::MouseCursor::NormalCursor);
    // Text in opaque lightgrey, background lightgrey at alpha 0x19, and both outline colours fully
    // transparent.
    EXPECT_EQ (bar.findColour (juce::TextEditor::textColourId).getARGB(), 0xffd3d3d3u);
    EXPECT_EQ (bar.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0x19d3d3d3u);
    EXPECT_EQ (bar.findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);
    EXPECT_EQ (bar.findColour (juce::TextEditor::focusedOutlineColourId).getAlpha(), 0);

    ASSERT_NE (processor->statusTooltip, nullptr);
    // displayTip writes into the status bar's text.
    processor->statusTooltip->displayTip ("Lock current file");
    EXPECT_EQ (bar.getText(), "Lock current file");
}

// A host may create the next editor before it deletes the last one (the framework puts a
// deletion off while an alert is up): each tooltip goes with its own editor's status bar.
TEST_F (EditorTest, AnEditorDeletedAfterTheNextOneWasMadeLeavesTheNextOnesTooltip)
{
    auto first = open();
    // Both editors belong to the same processor, which holds one statusTooltip.
    auto second = open();
    ASSERT_NE (processor->statusTooltip, nullptr);
    first.reset();

    // The tooltips tick every 123 ms: none may write into the status bar that is gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    // The tooltip left over belongs to the second editor and writes into its bar.
    ASSERT_NE (processor->statusTooltip, nullptr);
    processor->statusTooltip->displayTip ("Play");
    EXPECT_EQ (second->statusBar.getText(), "Play");

    second.reset();
    // Deleting the last editor clears the pointer.
    EXPECT_EQ (processor->statusTooltip, nullptr);
}

TEST_F (EditorTest, OverlaysCoverTheWholeEditorAndClosingDeletesTheDialogsOnly)
{
    auto editor = open();

    // The dialogs are owned by the processor and are only children of the editor.
    processor->preferencesWindow = std::make_unique<Preferences_Class> ("Preferences", processor.get());
    processor->missingFilesWindow = std::make_unique<SearchFiles_Container_Class> ("Search all missing files", processor.get());
    editor->addAndMakeVisible (*processor->preferencesWindow);
    editor->addChildComponent (*processor->missingFilesWindow);   // hidden: left alone

    // The branch is compiled only where the overlay type can be made without arguments, so
    // progressOverlay may stay null.
    if constexpr (std::is_default_constructible_v<ProgressBarContainerClass>)
    {
        processor->progressOverlay = std::make_unique<ProgressBarContainerClass>();
        editor->addAndMakeVisible (*processor->progressOverlay);
    }

    editor->setSize (1250, 760);
    // Visible overlays are fitted to the editor's local bounds, while the hidden window keeps its
    // empty bounds.
    EXPECT_EQ (processor->preferencesWindow->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (processor->missingFilesWindow->getBounds().isEmpty());
    if (processor->progressOverlay != nullptr)
    {
        EXPECT_EQ (processor->progressOverlay->getBounds(), editor->getLocalBounds());
    }

    // A resize the overlay missed is made good at the next paint.
    processor->preferencesWindow->setBounds (0, 0, 10, 10);
    // Taking a snapshot runs paint, which fits the overlay to the editor again.
    editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (processor->preferencesWindow->getBounds(), editor->getLocalBounds());

    const bool hadProgress = processor->progressOverlay != nullptr;
    editor.reset();

    // Closing deletes the dialogs and any message box, but keeps the progress overlay for the next
    // editor.
    EXPECT_EQ (processor->preferencesWindow, nullptr);
    EXPECT_EQ (processor->missingFilesWindow, nullptr);
    EXPECT_EQ (processor->messageBox, nullptr);
    EXPECT_EQ (processor->progressOverlay != nullptr, hadProgress);   // kept for the next editor
}

namespace
{
    // A small sample library of generated sounds, each shaped like what its name says.
    struct SampleLibrary
    {
        explicit SampleLibrary (const juce::File& root) : folder (root) {}

        template <typename Shape>
        juce::File write (const juce::String& name, double seconds, Shape shape)
        {
            // At 44100 Hz, 0.7 s gives (int) 30870 samples.
            const double rate = 44100.0;
            auto file = folder.getChildFile (name);
            juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // shape receives the time in seconds, and its value is clamped to [-1, 1]. The
                // right channel carries 0.9 of the left.
                const auto v = juce::jlimit (-1.0f, 1.0f, shape (i / rate));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v * 0.9f);
            }

            juce::WavAudioFormat wav;
            // The WAV file is only complete once the writer is destroyed at the end of this call.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            return file;
        }

        juce::File folder;
        // A fixed seed makes the noise, and so the pictures, the same on each run.
        juce::Random random { 7 };
    };

    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    float kick (double t)
    {
        // Phase 45t + 2(1 − e^(−30t)) gives a pitch falling from 105 Hz to 45 Hz under a decay of
        // e^(−9t). Negative times give silence.
        return t < 0 ? 0.0f : (float) (0.95 * std::exp (-t * 9.0) * std::sin (twoPi * (45.0 * t + 60.0 * (1.0 - std::exp (-t * 30.0)) / 30.0)));
    }

    float noiseHit (juce::Random& r, double t, double decay)
    {
        // Uniform noise in [-1, 1) under a decay of e^(−decay·t). Each call draws from r, so the
        // sequence depends on call order.
        return t < 0 ? 0.0f : (float) ((r.nextFloat() * 2.0f - 1.0f) * std::exp (-t * decay));
    }
}

// Opens the window on screen over a small catalogue, previews a drum loop and writes the
// picture into the build folder.
TEST_F (EditorTest, ScreenshotShowsACatalogueWithAPreviewedLoop)
{
    testsupport::TempFolder samples;
    SampleLibrary library (samples.folder);
    auto& r = library.random;

    library.write ("Kick Deep 01.wav", 0.7, kick);
    // Reading the kick at 1.4 times the time makes it shorter and higher.
    library.write ("Kick Punchy 02.wav", 0.45, [] (double t) { return kick (t * 1.4); });
    library.write ("Snare Crack 03.wav", 0.5, [&r] (double t) { return 0.6f * noiseHit (r, t, 14.0) + (float) (0.4 * std::exp (-t * 20.0) * std::sin (twoPi * 190.0 * t)); });
    library.write ("HiHat Closed 04.wav", 0.15, [&r] (double t) { return 0.5f * noiseHit (r, t, 45.0); });
    const auto loop = library.write ("Drum Loop 120bpm.wav", 4.0, [&r] (double t)
    {
        // A beat of 0.5 s is 120 bpm, with a step of a quarter of a second.
        const double beat = 0.5, step = beat / 2;
        const double inBeat = std::fmod (t, beat), inStep = std::fmod (t, step);
        const int beatIndex = (int) (t / beat);
        // On odd beats the kick is read from 1 s on, where e^(−9) leaves it near silent, so a kick
        // sounds on even beats only.
        float v = kick (beatIndex % 2 == 0 ? inBeat : inBeat + 1.0);
        if (beatIndex % 2 == 1) v += 0.55f * noiseHit (r, inBeat, 16.0);
        // The closed hat sounds on every step, the snare-like noise on odd beats.
        v += 0.18f * noiseHit (r, inStep, 60.0);
        return v;
    });
    library.write ("Pad Warm C3.wav", 5.0, [] (double t)
    {
        // The envelope rises over the first 1.5 s and falls over the last 1.2 s of the 5-second
        // pad.
        const double env = juce::jmin (1.0, t / 1.5) * juce::jmin (1.0, (5.0 - t) / 1.2);
        return (float) (0.22 * env * (std::sin (twoPi * 130.8 * t) + std::sin (twoPi * 164.8 * t) + std::sin (twoPi * 196.0 * t)));
    });
    library.write ("Bass Pluck A1.wav", 1.2, [] (double t)
    {
        // A 55 Hz sawtooth, from −1 to 1 each period, decaying at e^(−3t).
        const double phase = std::fmod (55.0 * t, 1.0);
        return (float) (0.7 * std::exp (-t * 3.0) * (2.0 * phase - 1.0));
    });
    library.write ("Vocal Chop 07.wav", 1.6, [] (double t)
    {
        // sin² shapes each 0.4-second window into a swell, and a 5 Hz tremolo varies the 320 Hz
        // tone between 0.4 and 1.
        const double syllable = std::sin (juce::MathConstants<double>::pi * std::fmod (t, 0.4) / 0.4);
        return (float) (0.6 * syllable * syllable * std::sin (twoPi * 320.0 * t) * (0.7 + 0.3 * std::sin (twoPi * 5.0 * t)));
    });
    // Noise whose amplitude grows with the square of time to 0.8 at 3 s.
    library.write ("Riser FX 05.wav", 3.0, [&r] (double t) { return (float) (t / 3.0 * t / 3.0) * 0.8f * (r.nextFloat() * 2.0f - 1.0f); });

    auto files = samples.folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    // Sorting makes the insert order, and so the row ids, the same on each run.
    files.sort();

    for (auto& f : files)
        ASSERT_TRUE (processor->addFileToDatabase ({ f.getFullPathName() }));

    // The processor's rows are loaded before the editor opens, so the table shows the nine files
    // at once.
    testsupport::loadCatalogueViews (*processor);

    auto editor = open();
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    testsupport::dismissAlerts();

    // Sorted by name, the loop selected and previewed.
    auto& panel = *editor->mainPanel;
    panel.table.getHeader().setSortColumnId (2, true);
    testsupport::pumpMessages (50);

    int loopRow = -1;
    // Index 2 of each shown row holds the full path, the only unique key here.
    for (int i = 0; i < processor->shownRows.size(); ++i)
        if ((*processor->shownRows[i])[2] == loop.getFullPathName())
            loopRow = i;

    ASSERT_GE (loopRow, 0);
    panel.table.selectRow (loopRow);
    // previewRow loads the file into the processor's player.
    panel.previewRow (loopRow);

    auto& player = *processor->thumbnailComp;
    // Waits up to 60 × 25 ms for the waveform, then lets painting settle.
    for (int i = 0; i < 60 && ! player.waveform.isFullyLoaded(); ++i)
        testsupport::pumpMessages (25);
    testsupport::pumpMessages (300);

    const auto shot = testsupport::writeScreenshot (*editor, "editor-screenshot.png");
    ASSERT_TRUE (shot.isValid());

    const int w = shot.getWidth(), h = shot.getHeight();
    // The picture is the editor itself, without the window's title bar.
    ASSERT_EQ (w, 1100);
    ASSERT_EQ (h, 700);

    // The editor's own background: near-black at the gradient's centre, black beyond a third of the width.
    {
        // Painting only the editor, without its children, into a fresh image exposes the
        // background alone.
        juce::Image background (juce::Image::RGB, w, h, true);
        juce::Graphics g (background);
        editor->paint (g);
        auto centre = background.getPixelAt (w / 2, h / 2);
        EXPECT_NEAR (centre.getRed(), 0x0d, 1);
        EXPECT_EQ (centre.getRed(), centre.getBlue());
        EXPECT_EQ (background.getPixelAt (2, h / 2).getARGB(), 0xff000000u);
    }

    // The status bar: lightgrey at alpha 0x19 over the black corner, no outline.
    auto bar = shot.getPixelAt (40, h - 14);
    // Alpha 0x19 of 0xd3 over black gives 0xd3 × 25 / 255 ≈ 21 = 0x15.
    EXPECT_NEAR (bar.getRed(), 0x15, 2);
    // The status bar's top-left corner matches its inside, so no outline is drawn.
    EXPECT_EQ (shot.getPixelAt (5, h - 23).getARGB(), bar.getARGB());

    // The resizer bar shows nothing while the mouse is elsewhere.
    auto barX = editor->layoutBar.getX() + 2;
    EXPECT_EQ (shot.getPixelAt (barX, 20).getARGB(), shot.getPixelAt (barX - 10, 20).getARGB());

    // The selected row is lit aliceblue, brighter and bluer than its neighbours.
    const auto tableArea = panel.table.getBounds() + panel.getPosition();
    // Three pixels into the row, 18-pixel rows below the 18-pixel header. The sample is taken 20
    // pixels from the right edge, away from the cell texts.
    const int rowY = tableArea.getY() + 18 + loopRow * 18 + 3;   // below the 18-pixel header
    auto selected = shot.getPixelAt (tableArea.getRight() - 20, rowY);
    auto neighbour = shot.getPixelAt (tableArea.getRight() - 20, rowY + 18);
    EXPECT_GT (selected.getBlue(), neighbour.getBlue() + 30);
    EXPECT_GE (selected.getBlue(), selected.getRed());

    // The player draws the loop's waveform in dim lightgrey.
    const auto playerArea = player.getBounds() + panel.getPosition();
    int columnsWithWaveform = 0;
    // Every third column is sampled, skipping the top 14 and bottom 28 pixels. The count must
    // exceed a sixth of the width, so more than half the sampled columns must hold waveform: at
    // 600 pixels, over 100 of 200.
    for (int x = playerArea.getX() + 5; x < playerArea.getRight(); x += 3)
        for (int y = playerArea.getY() + 14; y < playerArea.getBottom() - 28; ++y)
            if (shot.getPixelAt (x, y).getRed() > 0x70)
            {
                ++columnsWithWaveform;
                break;
            }
    EXPECT_GT (columnsWithWaveform, playerArea.getWidth() / 6);
    EXPECT_EQ (player.fileNameLabel.getText(), "Drum Loop 120bpm.wav");

    // The editor is taken off the desktop before it is deleted at the end of the test.
    editor->removeFromDesktop();
}

// A name written with combining accents, as names copied from macOS are, beside the same name
// written with composed letters: the table, the browser and the player draw the two alike, the
// accents on their letters, while the texts keep their bytes. The picture is written for a look.
TEST_F (EditorTest, NamesWithCombiningAccentsAreDrawnWithTheAccentsOnTheirLetters)
{
    testsupport::TempFolder samples;
    SampleLibrary library (samples.folder);
    // Two spellings of one name: one with separate combining marks, one with precomposed letters.
    const juce::String decomposed (juce::CharPointer_UTF8 ("Cafe\xcc\x81 Cre\xcc\x80me")),
                       composed (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Cr\xc3\xa8me"));
    const auto withMarks = library.write (decomposed + ".wav", 0.7, kick);
    const auto withLetters = library.write (composed + ".wav", 0.7, kick);
    library.write ("Kick Deep 01.wav", 0.45, kick);

    for (auto& f : { withMarks, withLetters, samples.folder.getChildFile ("Kick Deep 01.wav") })
        ASSERT_TRUE (processor->addFileToDatabase ({ f.getFullPathName() }));

    testsupport::loadCatalogueViews (*processor);
    // The favourite and the selection are set under stateLock, so the browser opens on the samples
    // folder.
    ASSERT_TRUE (processor->addFavorite (samples.folder.getFullPathName()));
    {
        const juce::ScopedLock sl (processor->stateLock);
        processor->selectedDisk = "Favorites";
        processor->selectedFavFolder = samples.folder.getFullPathName();
    }

    auto editor = open();
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    testsupport::dismissAlerts();

    auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        // Images of different sizes never match; otherwise every pixel is compared.
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    // Counts pixels that are not transparent, so that two blank images cannot pass as alike.
    auto inked = [] (const juce::Image& image)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return count;
    };

    // The table: the file-name cells of the two rows.
    auto& panel = *editor->mainPanel;
    // Returns −1 when the file is not among the shown rows.
    auto rowOf = [&] (const juce::File& file)
    {
        for (int i = 0; i < processor->shownRows.size(); ++i)
            if ((*processor->shownRows[i])[2] == file.getFullPathName())
                return i;

        return -1;
    };

    const int marksRow = rowOf (withMarks), lettersRow = rowOf (withLetters);
    ASSERT_GE (marksRow, 0);
    ASSERT_GE (lettersRow, 0);
    // Compared as UTF-8 bytes, so the stored name must keep its combining marks rather than be
    // recomposed.
    EXPECT_EQ ((*processor->shownRows[marksRow])[1].toStdString(), decomposed.toStdString());

    // paintCell draws the unselected file-name cell of one row straight into a transparent
    // 18-pixel-high image.
    auto cell = [&] (int row)
    {
        const int width = panel.table.getHeader().getColumnWidth (2);
        juce::Image image (juce::Image::ARGB, width, 18, true);
        juce::Graphics g (image);
        panel.paintCell (g, row, 2, width, 18, false);
        return image;
    };

    // More than 20 inked pixels show the cell draws text at all before the two cells are compared.
    EXPECT_GT (inked (cell (marksRow)), 20);
    EXPECT_TRUE (sameImage (cell (marksRow), cell (lettersRow))) << "the table";

    // The browser: the two files' rows.
    editor->leftPanel->setCurrentTabIndex (0);
    // Tab 0 holds the file browser; the cast is null for any other content.
    auto* browser = dynamic_cast<myFileTreeClass*> (editor->leftPanel->getTabContentComponent (0));
    ASSERT_NE (browser, nullptr);

    auto itemFor = [&] (const juce::File& file) -> juce::TreeViewItem*
    {
        // std::function lets the lambda call itself. Items are matched by unique name against the
        // full path.
        std::function<juce::TreeViewItem* (juce::TreeViewItem*)> find = [&] (juce::TreeViewItem* parent) -> juce::TreeViewItem*
        {
            for (int i = 0; parent != nullptr && i < parent->getNumSubItems(); ++i)
            {
                auto* item = parent->getSubItem (i);

                if (item->getUniqueName() == file.getFullPathName())
                    return item;

                if (auto* found = find (item))
                    return found;
            }

            return nullptr;
        };

        return find (browser->fileTree.getRootItem());
    };

    // The tree rebuilds its items while entries arrive: they are looked up once all are there.
    for (int i = 0; i < 400 && (browser->directoryList.isStillLoading() || itemFor (withMarks) == nullptr
                                || itemFor (withLetters) == nullptr); ++i)
        testsupport::pumpMessages (10);

    testsupport::pumpMessages (100);
    auto* marksItem = itemFor (withMarks);
    auto* lettersItem = itemFor (withLetters);
    ASSERT_NE (marksItem, nullptr);
    ASSERT_NE (lettersItem, nullptr);

    auto treeRow = [&] (juce::TreeViewItem* item)
    {
        // A snapshot of the tree over the item's row, in the tree's own coordinates.
        return browser->fileTree.createComponentSnapshot (item->getItemPosition (true));
    };

    EXPECT_TRUE (sameImage (treeRow (marksItem), treeRow (lettersItem))) << "the browser";

    // The player, previewing the file whose name has the marks.
    panel.table.selectRow (marksRow);
    panel.previewRow (marksRow);
    ASSERT_NE (processor->thumbnailComp, nullptr);
    auto& label = processor->thumbnailComp->fileNameLabel;

    // The label is filled after the preview starts; this waits up to 200 × 25 ms.
    for (int i = 0; i < 200 && label.getText() != withMarks.getFileName(); ++i)
        testsupport::pumpMessages (25);

    testsupport::pumpMessages (100);
    ASSERT_EQ (label.getText().toStdString(), withMarks.getFileName().toStdString());
    const auto shownWithMarks = label.createComponentSnapshot (label.getLocalBounds());

    const auto shot = testsupport::writeScreenshot (*editor, "names-with-combining-accents.png");
    ASSERT_TRUE (shot.isValid());

    // The label shows the composed name in place of the marked one, and the picture must not
    // change. The marked name is put back afterwards.
    label.setText (withLetters.getFileName(), juce::dontSendNotification);
    EXPECT_TRUE (sameImage (shownWithMarks, label.createComponentSnapshot (label.getLocalBounds()))) << "the player";
    label.setText (withMarks.getFileName(), juce::dontSendNotification);
}
