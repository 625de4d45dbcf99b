/*
 * Checks, by pixels and by layout fields, how the progress overlay and the message overlay draw
 * and place themselves, and how jobs with a progress bar and asynchronous questions behave over an
 * open editor. The first tests build the overlays alone and read snapshots at fixed coordinates
 * through small scanning helpers. The MessageOverlay tests compare line counts, wrapping, eliding
 * and button places with the box's computed fields after setBounds. The JobsOverEditor fixture
 * puts a real editor on the desktop and dismisses any framework alert. After each test it expects
 * no overlay of ours to stay modal. Jobs are released from timers or by notify, so a test does not
 * sit out their long waits.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "core/ProgressOverlay.h"
#include "core/MessageOverlay.h"
#include "core/ThreadWithProgressBar.h"
#include "support/JobRunner.h"

using namespace testsupport;
using Box = ProgressBarContainerClass::ProgressBarStateClass;

namespace
{
    // Lays the overlay out at 800 by 600 so its box takes its place, then grabs only the box at
    // scale 1, so the pixel coordinates in the tests below are the box's own.
    juce::Image snapshotOfBox (const juce::String& title, double progress)
    {
        ProgressBarContainerClass overlay;
        overlay.title = title;
        overlay.box.progress = progress;
        overlay.setBounds (0, 0, 800, 600);
        return overlay.box.createComponentSnapshot (overlay.box.getLocalBounds(), false, 1.0f);
    }

    // Bright here also needs full opacity, so pixels the box leaves transparent never count as
    // drawn text or bar.
    bool isBright (juce::Colour c) { return c.getAlpha() == 0xff && c.getBrightness() > 0.6f; }

    // The bar's width on a row above its label, counting the column where it covers the frame.
    int barWidth (const juce::Image& image)
    {
        // Row 62 is read from x 11 rightwards for as long as pixels keep the colour found at x 11.
        const int y = 62;
        auto barColour = image.getPixelAt (11, y);
        int x = 11;

        while (x < image.getWidth() && image.getPixelAt (x, y) == barColour)
            ++x;

        // A run that stops at column 309, where the pixel differs from the one at x 10, counts
        // that column too, so a full bar reads 310 - 11 = 299 rather than 298.
        if (x == 309 && image.getPixelAt (309, y) != image.getPixelAt (10, y))
            ++x;

        return x - 11;
    }

    // True as soon as one opaque bright pixel lies in columns 150 to 209 of rows 65 to 88; the
    // tests use it to tell whether a percentage label was drawn.
    bool labelDrawn (const juce::Image& image)
    {
        for (int y = 65; y < 89; ++y)
            for (int x = 150; x < 210; ++x)
                if (isBright (image.getPixelAt (x, y)))
                    return true;

        return false;
    }

    // Horizontal bands of title text: [first row, last row, leftmost x, rightmost x].
    std::vector<std::array<int, 4>> titleBands (const juce::Image& image)
    {
        std::vector<std::array<int, 4>> bands;
        bool inBand = false;

        // Each row from 15 to 84 is scanned over columns 10 to 339. Consecutive rows with a bright
        // pixel form one band, widened to the outermost pixels of its rows, and a row without any
        // closes it. For example, rows 20 to 33 lit, 34 dark and 38 to 50 lit give two bands.
        for (int y = 15; y < 85; ++y)
        {
            int left = -1, right = -1;

            for (int x = 10; x < 340; ++x)
                if (isBright (image.getPixelAt (x, y)))
                {
                    if (left < 0) left = x;
                    right = x;
                }

            if (left >= 0)
            {
                // A new band starts only when the previous row had no bright pixel; otherwise this
                // row extends the last band.
                if (! inBand)
                    bands.push_back ({ y, y, left, right });

                auto& band = bands.back();
                band[1] = y;
                band[2] = juce::jmin (band[2], left);
                band[3] = juce::jmax (band[3], right);
            }

            inBand = left >= 0;
        }

        return bands;
    }
}

TEST (ProgressOverlay, BarAndPercentage)
{
    // Three progress values in range, each with the bar width it must draw and the text
    // percentText must give for it.
    struct Case { double progress; int width; const char* label; } cases[] = {
        { 0.01, 13, "1%" }, { 1.0, 299, "100%" }, { 0.5, 155, "50%" },
    };

    for (auto& c : cases)
    {
        auto image = snapshotOfBox ("Adding files into Database", c.progress);
        EXPECT_EQ (barWidth (image), c.width) << c.progress;
        EXPECT_TRUE (labelDrawn (image)) << c.progress;
        EXPECT_EQ (Box::percentText (c.progress), c.label);
    }

    // Zero, negative and above-one progress draw neither a label nor a bar: the pixel at (100, 75)
    // must equal the one at (7, 75).
    for (auto progress : { 0.0, 1.5, -1.0, 1.01 })
    {
        auto image = snapshotOfBox ("Busy", progress);
        EXPECT_FALSE (labelDrawn (image)) << progress;
        EXPECT_EQ (image.getPixelAt (100, 75), image.getPixelAt (7, 75)) << progress; // no bar, no frame
    }
}

TEST (ProgressOverlay, VeilAndCentredBox)
{
    ProgressBarContainerClass overlay;
    overlay.setBounds (0, 0, 1100, 700);
    // The 370 by 150 box is centred: (1100 - 370) / 2 = 365 and (700 - 150) / 2 = 275.
    EXPECT_EQ (overlay.box.getBounds(), juce::Rectangle<int> (365, 275, 370, 150));

    // A corner of the whole overlay, away from the box, shows only the veil, whose alpha must be
    // 0xb3.
    auto veil = overlay.createComponentSnapshot ({ 0, 0, 10, 10 }, false, 1.0f);
    EXPECT_EQ (veil.getPixelAt (5, 5).getAlpha(), 0xb3);

    // The frame is 320 wide: the box's right 50 pixels stay clear.
    auto box = snapshotOfBox ("x", 0.2);
    EXPECT_EQ (box.getPixelAt (340, 100).getAlpha(), 0);
    EXPECT_NE (box.getPixelAt (319, 100).getAlpha(), 0);
}

TEST (ProgressOverlay, LongTitlesWrapIntoAtMostFiveCentredLines)
{
    // A short title must give exactly one band, which also shows that titleBands merges the rows
    // of a single line.
    auto shortBands = titleBands (snapshotOfBox ("Deleting files", -1));
    ASSERT_EQ (shortBands.size(), 1u);

    // As over an open editor: the main table has made fitted text cut, never squeezed, and the
    // lines may run past the painted frame onto the dark window behind.
    const auto previousScale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    // The scale factor is a process-wide default, so it is changed for this paint only and
    // restored before any assertion that could end the test early.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    ProgressBarContainerClass overlay;
    overlay.title = juce::String::repeatedString ("Searching the library folder for new files, ", 8);
    overlay.box.progress = -1.0;
    overlay.setBounds (0, 0, 800, 600);
    // A cleared RGB image is opaque black, so title pixels that fall outside the painted frame
    // still read as bright against it, unlike on a transparent snapshot.
    juce::Image image (juce::Image::RGB, overlay.box.getWidth(), overlay.box.getHeight(), true);
    {
        juce::Graphics g (image);
        overlay.box.paintEntireComponent (g, false);
    }
    juce::Font::setDefaultMinimumHorizontalScaleFactor (previousScale);

    auto bands = titleBands (image);

    ASSERT_GE (bands.size(), 2u);
    EXPECT_LE (bands.size(), 5u);

    // Every line must lie between rows 20 and 80, with its centre within 4 pixels of x 175.
    for (auto& band : bands)
    {
        EXPECT_GE (band[0], 20);
        EXPECT_LE (band[1], 80);
        EXPECT_NEAR ((band[2] + band[3]) / 2.0, 175.0, 4.0); // centred on the 310-wide text area
    }
}

//==============================================================================
TEST (MessageOverlay, LayoutRules)
{
    // A text of one line takes 35 pixels, each further line the font's height: 18 for the
    // title, 15 for the message.
    struct Case { const char* title; const char* message; int titleLines, messageLines, height; } cases[] = {
        { "Title", "Message", 1, 1, 170 },
        { "Title", "", 1, 1, 170 },
        { "Cannot rename\nfile", "a\n\nb", 2, 3, 53 + 65 + 100 },
        { "Database file was changed,\n\n since", "from \n\n 'a' \n\n to \n\n 'b'", 3, 7, 71 + 125 + 100 },
    };

    // Heights follow titleHeight + messageHeight + 100. In the third case two title lines give 35
    // + 18 = 53 and three message lines give 35 + 2 * 15 = 65, so the box is 218 tall; a box of
    // single lines is 35 + 35 + 100 = 170. An empty message still counts as one line.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        MessageClass box (nullptr, c.title, c.message, "Ok", {}, {});
        EXPECT_EQ (box.titleLines, c.titleLines);
        EXPECT_EQ (box.titleHeight, 35 + (c.titleLines - 1) * 18);
        EXPECT_EQ (box.messageLines, c.messageLines);
        EXPECT_EQ (box.messageHeight, 35 + (c.messageLines - 1) * 15);
        EXPECT_EQ (box.boxWidth, 450);
        EXPECT_EQ (box.boxHeight, c.height);
    }

    // For these texts of x, 18 characters still give the width of 100 and 19 give 105.
    EXPECT_EQ (MessageClass::buttonWidthFor ("Ok"), 100);
    EXPECT_EQ (MessageClass::buttonWidthFor ("Delete"), 100);
    EXPECT_EQ (MessageClass::buttonWidthFor (juce::String::repeatedString ("x", 18)), 100);
    EXPECT_EQ (MessageClass::buttonWidthFor (juce::String::repeatedString ("x", 19)), 105);
}

TEST (MessageOverlay, LinesCountLineBreaksAndWrapParagraphsAndPathsAtTheBoxWidth)
{
    // The font and the width are the box's own, so fits tells whether a line fits inside the box.
    const auto font = MessageClass::messageFont();
    const auto width = MessageClass::textWidth;
    auto fits = [&] (const juce::String& line) { return font.getStringWidthFloat (line) <= width; };

    // Every kind of line break starts a line, a blank line is one; blanks around a line go.
    struct Case { juce::String text; juce::StringArray lines; } cases[] = {
        { "", texts ({ "" }) },
        { "OK", texts ({ "OK" }) },
        { "a\nb", texts ({ "a", "b" }) },
        { "a\r\nb\rc", texts ({ "a", "b", "c" }) },
        { "from \n\n 'x' \n\n to", texts ({ "from", "", "'x'", "", "to" }) },
        { "My  Samples", texts ({ "My  Samples" }) }, // a path's double space stays
    };

    for (auto& c : cases)
    {
        // linesFor must count exactly the lines that linesOf returns, for every case.
        EXPECT_EQ (MessageClass::linesOf (c.text, font, width), c.lines) << c.text;
        EXPECT_EQ (MessageClass::linesFor (c.text, font, width), c.lines.size()) << c.text;
    }

    // A paragraph wraps at its spaces, each line as full as the width lets it be.
    const auto paragraph = juce::String::repeatedString ("sample library ", 40).trim();
    auto lines = MessageClass::linesOf (paragraph, font, width);
    // A lower bound: the paragraph's whole width divided by the text width, rounded up, is the
    // fewest lines it could take.
    EXPECT_GE (lines.size(), (int) std::ceil (font.getStringWidthFloat (paragraph) / width));
    // Joining with single spaces gives the paragraph back, so each wrap drops only the one space
    // it breaks at and no word is split.
    EXPECT_EQ (lines.joinIntoString (" "), paragraph);

    for (int i = 0; i < lines.size(); ++i)
    {
        EXPECT_TRUE (fits (lines[i])) << lines[i];

        // Greedy filling: adding the next line's first word to any line but the last must overflow
        // the width.
        if (i + 1 < lines.size())
            EXPECT_FALSE (fits (lines[i] + " " + lines[i + 1].upToFirstOccurrenceOf (" ", false, false))) << lines[i];
    }

    // A path wider than the box wraps after its slashes, a word without any where it must;
    // nothing of either is lost.
    const auto path = "/home/musician/" + juce::String::repeatedString ("Libraries/", 30) + "catalogue.db";
    // A word with neither a slash nor a space, so it can only be cut where the width runs out.
    const auto hash = juce::String::repeatedString ("0123456789abcdef", 20);

    for (auto& word : { path, hash })
    {
        lines = MessageClass::linesOf (word, font, width);
        EXPECT_GT (lines.size(), 1);
        // Joining with nothing gives the word back, so wrapping neither adds nor drops a
        // character.
        EXPECT_EQ (lines.joinIntoString ({}), word);

        for (int i = 0; i < lines.size(); ++i)
        {
            EXPECT_TRUE (fits (lines[i])) << lines[i];

            if (word == path && i + 1 < lines.size())
                EXPECT_TRUE (lines[i].endsWithChar ('/')) << lines[i];
        }
    }

    // Asked to, the path gives up its middle for one line that keeps both ends.
    lines = MessageClass::linesOf ("from " + path, font, width, true);
    // With the last argument true, the path is shortened to a single line that fits: its start and
    // end are kept, with an ellipsis between, and the word before it stays on a line of its own.
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "from");
    EXPECT_TRUE (fits (lines[1]));
    EXPECT_TRUE (lines[1].startsWith ("/home/musician/Lib")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith ("Libraries/catalogue.db")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("...")) << lines[1];
}

TEST (MessageOverlay, TheBoxGrowsWithinTheEditorGivingUpTheMiddleOfPathsFirst)
{
    // A path as long as a restored state may name.
    const auto path = "/" + juce::String::repeatedString ("SampleLibraries_", 250) + "/catalogue.db";
    const auto catalogueNotice = "from \n\n '" + path + "' \n\n to \n\n '/home/musician/catalogue.db'";
    juce::StringArray manyLines;

    for (int i = 1; i <= 60; ++i)
        manyLines.add ("Line " + juce::String (i));

    // Whole on a tall editor; on a short one the path loses its middle and the rest is kept.
    MessageClass box (nullptr, "Database file was changed", catalogueNotice, "OK", {}, {});
    // setBounds lays the box out for the size given; at 2000 tall the whole path wraps over many
    // lines.
    box.setBounds (0, 0, 1100, 2000);
    EXPECT_GT (box.messageLines, 10);
    // The joined lines equal the notice with its line breaks and spaces removed, so nothing but
    // whitespace is lost.
    EXPECT_EQ (box.messageLineTexts.joinIntoString ({}), juce::String (catalogueNotice).removeCharacters ("\n").replace (" ", ""));

    // At 700 tall every line but the path's is kept as it was; the expected list takes the path
    // line from the box itself, and its shape is checked below.
    box.setBounds (0, 0, 1100, 700);
    EXPECT_EQ (box.messageLineTexts, texts ({ "from", "", box.messageLineTexts[2], "", "to", "", "'/home/musician/catalogue.db'" }));
    EXPECT_TRUE (box.messageLineTexts[2].startsWith ("'/SampleLibraries_")) << box.messageLineTexts[2];
    EXPECT_TRUE (box.messageLineTexts[2].contains ("...")) << box.messageLineTexts[2];
    EXPECT_TRUE (box.messageLineTexts[2].endsWith ("/catalogue.db'")) << box.messageLineTexts[2];

    // What cannot fit at all ends where the room does, saying so; the buttons stay below it.
    MessageClass list (nullptr, "Missing files", manyLines.joinIntoString ("\n"), "OK", {}, {});
    // At 600 tall the list cannot fit: the box stays at most 580 tall, keeps the first line, and
    // its last shown line ends with an ellipsis.
    list.setBounds (0, 0, 1100, 600);
    EXPECT_LE (list.boxHeight, 580);
    EXPECT_LT (list.messageLines, 60);
    EXPECT_EQ (list.messageLineTexts[0], "Line 1");
    EXPECT_TRUE (list.messageLineTexts[list.messageLines - 1].endsWith ("...")) << list.messageLineTexts.joinIntoString ("|");
    EXPECT_TRUE (list.getLocalBounds().contains (list.messageBoxArea.getBounds()));
    // The first button must start below the title, the 30-pixel gap and the message.
    EXPECT_LE (list.titleHeight + 30 + list.messageHeight, list.firstButton.getY());

    // A taller editor gives it room again.
    list.setBounds (0, 0, 1100, 1200);
    // Laying out again at 1200 tall shows all 60 lines, so a cut made at a smaller size is not
    // kept.
    EXPECT_EQ (list.messageLines, 60);
    EXPECT_EQ (list.messageLineTexts[59], "Line 60");
}

TEST (MessageOverlay, ButtonsAreLaidOutByCount)
{
    MessageClass one (nullptr, "Title", "Message", "Ok", {}, {});
    one.setBounds (0, 0, 1100, 700);
    EXPECT_EQ (one.buttonCount, 1);
    // The 450 by 170 box is centred in 1100 by 700: (1100 - 450) / 2 = 325 and (700 - 170) / 2 =
    // 265. A single 100-wide button at x 175 is centred in the 450: (450 - 100) / 2 = 175.
    EXPECT_EQ (one.messageBoxArea.getBounds(), juce::Rectangle<int> (325, 265, 450, 170));
    EXPECT_EQ (one.firstButton.getBounds(), juce::Rectangle<int> (175, 125, 100, 30));
    EXPECT_TRUE (one.secondButton.getBounds().isEmpty());
    EXPECT_TRUE (one.thirdButton.getBounds().isEmpty());

    MessageClass two (nullptr, "Title", "Message", "Yes", "No", {});
    two.setBounds (0, 0, 1100, 700);
    EXPECT_EQ (two.buttonCount, 2);
    // Two buttons leave gaps of 83, 83 and 84 across the 450: 83 + 100 + 83 + 100 + 84.
    EXPECT_EQ (two.firstButton.getBounds(), juce::Rectangle<int> (83, 125, 100, 30));
    EXPECT_EQ (two.secondButton.getBounds(), juce::Rectangle<int> (266, 125, 100, 30));

    MessageClass three (nullptr, "Title", "Message", "Yes", {}, "No");
    three.setBounds (0, 0, 1100, 700);
    EXPECT_EQ (three.buttonCount, 3);
    // A third text with an empty second one still makes three buttons; the second keeps its empty
    // text and takes the middle slot, with gaps of 37, 37, 37 and 39.
    EXPECT_EQ (three.secondButton.getButtonText(), "");
    EXPECT_EQ (three.firstButton.getBounds(), juce::Rectangle<int> (37, 125, 100, 30));
    EXPECT_EQ (three.secondButton.getBounds(), juce::Rectangle<int> (174, 125, 100, 30));
    EXPECT_EQ (three.thirdButton.getBounds(), juce::Rectangle<int> (311, 125, 100, 30));
}

//==============================================================================
namespace
{
    // The tests read the processor's progress overlay right after constructing one of these jobs,
    // and expect its title to be the name passed here.
    class WaitingJob : public myThreadWithProgressBar
    {
    public:
        WaitingJob (SablecordAudioProcessor* p, int ms, std::function<void()> work = {})
            : myThreadWithProgressBar ("Waiting", p), waitMs (ms), onRun (std::move (work)) {}

        ~WaitingJob() override
        {
            // notify wakes the wait in run, so stopAndWait does not sit out up to waitMs for a job
            // that was never released.
            notify(); // a job waiting to be released
            stopAndWait();
        }

        void run() override
        {
            // Out-of-range progress, which the overlay draws with no bar, while the job waits; 1.0
            // marks the work as done.
            progress = -1.0;
            // Returns after waitMs or as soon as notify is called, whichever comes first.
            wait (waitMs);

            // onRun runs on the job's own thread, so work given here shows what calls made from a
            // worker do.
            if (onRun)
                onRun();

            progress = 1.0;
        }

        // Counts completions so the tests can check that the end comes exactly once, and keeps the
        // flag of the latest one.
        void threadComplete (bool cancelled) override
        {
            ++completions;
            wasCancelled = cancelled;
        }

        int waitMs;
        std::function<void()> onRun;
        int completions = 0;
        bool wasCancelled = false;
    };

    // Our overlays only: the start-up font notice may be up as well.
    int ourModalComponents()
    {
        // Counts only our overlay types among modal components, so a framework alert that is still
        // up does not fail TearDown.
        auto* mcm = juce::ModalComponentManager::getInstance();
        int n = 0;

        for (int i = 0; i < mcm->getNumModalComponents(); ++i)
            if (auto* c = mcm->getModalComponent (i);
                dynamic_cast<ProgressBarContainerClass*> (c) != nullptr || dynamic_cast<MessageClass*> (c) != nullptr)
                ++n;

        return n;
    }

    void pumpUntil (std::function<bool()> done, int timeoutMs = 5000)
    {
        // Pumps the message loop in slices of at most 5 ms until done returns true or timeoutMs
        // pass; with a predicate that never holds, it just runs the loop for the whole time.
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

class JobsOverEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = catalogue.makeProcessor();
        editor.reset (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // On screen like a host's window; the start-up notice about fonts is dismissed.
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpUntil ([] { return false; }, 50);

        auto* mcm = juce::ModalComponentManager::getInstance();

        // Walks from the last modal component down, since exiting modal state takes a component
        // off the manager's list and would shift the indices above it.
        for (int i = mcm->getNumModalComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (mcm->getModalComponent (i)))
                alert->exitModalState (0);

        pumpUntil ([] { return false; }, 50);
    }

    void TearDown() override
    {
        // The editor goes before the processor, as JUCE requires of an editor and its processor;
        // the check after runs once both are gone.
        editor.reset();
        processor.reset();
        EXPECT_EQ (ourModalComponents(), 0);
    }

    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (JobsOverEditor, OverlayCoversTheEditorWhileTheJobRuns)
{
    // Released by the check below, however late a busy machine runs it.
    WaitingJob job (processor.get(), 60000);
    // The overlay already exists once the job is constructed; the SafePointer turns null when it
    // is deleted, which lets the test see it go when the job ends.
    juce::Component::SafePointer<ProgressBarContainerClass> overlay (processor->progressOverlay.get());

    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), editor.get());
    EXPECT_EQ (overlay->title, "Waiting");
    EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());

    // The veil has the keys while the job runs, and nothing is modal (a host's close of the
    // editor is never put off by it).
    bool keysWhileRunning = false, modalWhileRunning = true;
    // Runs on the message thread while runToEnd pumps: it samples focus and modal state in the
    // middle of the job, then releases the wait.
    juce::Timer::callAfterDelay (100, [&]
    {
        keysWhileRunning = overlay != nullptr && overlay->hasKeyboardFocus (true);
        modalWhileRunning = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
        job.notify();
    });

    // The test expects runToEnd to give true for a job that ran out, and false when the job ends
    // cancelled, as further down.
    EXPECT_TRUE (testsupport::runToEnd (job));
    EXPECT_TRUE (keysWhileRunning);
    EXPECT_FALSE (modalWhileRunning);
    EXPECT_EQ (overlay, nullptr);
    EXPECT_EQ (processor->progressOverlay.get(), nullptr);
    EXPECT_EQ (job.completions, 1);
    EXPECT_FALSE (job.wasCancelled);
}

TEST_F (JobsOverEditor, StartingAJobReturnsAtOnceAndItsEndComesLaterOnTheMessageThread)
{
    bool ended = false, editorOpen = false;
    int completionsSeen = -1;
    auto job = std::make_unique<WaitingJob> (processor.get(), 60000);
    // start takes ownership; the raw pointer is used only while the processor holds the job in
    // runningJobs.
    auto* running = job.get();

    // The callback gets the finished job and whether the editor is still open, and must run on the
    // message thread.
    myThreadWithProgressBar::start (std::move (job), [&] (WaitingJob& finished, bool open)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        completionsSeen = finished.completions;
        ended = true;
        editorOpen = open;
    });

    // Back at once: the job runs and the processor holds it.
    EXPECT_FALSE (ended);
    ASSERT_EQ (processor->runningJobs.size(), 1u);
    EXPECT_EQ (processor->modalJobsRunning.load(), 1);

    running->notify();
    pumpUntil ([&] { return ended; });
    EXPECT_TRUE (ended);
    EXPECT_TRUE (editorOpen);
    // completions already reads 1 inside the callback, so threadComplete ran before it.
    EXPECT_EQ (completionsSeen, 1); // its own completion came first
    EXPECT_TRUE (processor->runningJobs.empty());
    EXPECT_EQ (processor->modalJobsRunning.load(), 0);
}

TEST_F (JobsOverEditor, AClosedEditorEndsTheJobAsCancelled)
{
    WaitingJob job (processor.get(), 60000);
    // Closing the editor in the middle of the job, then releasing the wait, must end the job as
    // cancelled with its overlay gone.
    juce::Timer::callAfterDelay (100, [&]
    {
        editor.reset();
        job.notify();
    });

    EXPECT_FALSE (testsupport::runToEnd (job));
    EXPECT_EQ (job.completions, 1);
    EXPECT_TRUE (job.wasCancelled);
    EXPECT_EQ (processor->progressOverlay.get(), nullptr);
    EXPECT_EQ (ourModalComponents(), 0);
}

// The host closes the plug-in while a job runs: the job is stopped between its steps and waited
// for, and its end is never called on what is gone.
TEST_F (JobsOverEditor, ADestroyedProcessorStopsItsJobsAndTheirEndsNeverRun)
{
    std::atomic<bool> stoppedInTime { false };
    bool endRan = false;

    class StepJob : public myThreadWithProgressBar
    {
    public:
        StepJob (SablecordAudioProcessor* p, std::atomic<bool>& s) : myThreadWithProgressBar ("Steps", p), stopped (s) {}
        ~StepJob() override { stopAndWait(); }

        void run() override
        {
            // Waits in 5 ms steps until asked to exit, so a request to stop is seen within one
            // step.
            while (! threadShouldExit())
                wait (5);

            // Set only after the loop, so a true value shows that the thread was told to stop and
            // got out.
            stopped = true;
        }

        std::atomic<bool>& stopped;
    };

    myThreadWithProgressBar::start (std::make_unique<StepJob> (processor.get(), stoppedInTime),
                                    [&] (StepJob&, bool) { endRan = true; });
    pumpUntil ([] { return false; }, 50);

    // Destroying the processor must stop the job and wait for it, so stoppedInTime is already true
    // on the next line, and the 100 ms of pumping afterwards must not run the end callback.
    editor.reset();
    processor.reset();
    EXPECT_TRUE (stoppedInTime);
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE (endRan);
}

TEST_F (JobsOverEditor, ALaterJobLeavesTheEarlierOverlayToItsJob)
{
    // The first job runs until it is released, however long the second one takes.
    auto first = std::make_unique<WaitingJob> (processor.get(), 60000);
    juce::Component::SafePointer<ProgressBarContainerClass> firstOverlay (processor->progressOverlay.get());
    // The first job's overlay is captured before its thread is launched, so the pointer names the
    // first job's overlay and no other's.
    first->launchThread();

    {
        WaitingJob second (processor.get(), 100);
        EXPECT_NE (firstOverlay, nullptr);
        // The second job gets an overlay of its own while the first's lives on.
        EXPECT_NE (processor->progressOverlay.get(), firstOverlay.getComponent());
        EXPECT_TRUE (testsupport::runToEnd (second));
    }

    EXPECT_NE (firstOverlay, nullptr);
    first->notify();
    pumpUntil ([&] { return first->completions > 0; });
    EXPECT_EQ (firstOverlay, nullptr);
    first.reset();
    EXPECT_EQ (processor->progressOverlay.get(), nullptr);
}

TEST_F (JobsOverEditor, MessagesFromAJobAreAnsweredAfterIt)
{
    // The question is raised from the job's thread after 50 ms; once the job has ended, the box
    // must be shown over the editor, cover it, and have three buttons although the second text is
    // empty.
    WaitingJob job (processor.get(), 50, [&] { processor->showMessage ("Question", "Which one?", "Yes", "", "No"); });
    EXPECT_TRUE (testsupport::runToEnd (job));

    ASSERT_NE (processor->messageBox.get(), nullptr);
    EXPECT_EQ (processor->messageBox->getParentComponent(), editor.get());
    EXPECT_TRUE (processor->messageBox->isVisible());
    EXPECT_EQ (processor->messageBox->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (processor->messageBox->buttonCount, 3);
}

TEST_F (JobsOverEditor, AQuestionReturnsAtOnceAndTheClickAnswersItLater)
{
    int answer = -1;
    // askMessage returns before any answer; the callback gets the number of the clicked button, 3
    // for the third.
    processor->askMessage ("Question", "Which one?", "Yes", "", "No", [&] (int a) { answer = a; });

    // Nothing waits: the question is up, with the keys, and nothing is modal.
    auto* box = processor->messageBox.get();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->awaitsAnswer());
    EXPECT_TRUE (box->hasKeyboardFocus (true));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (answer, -1);

    box->thirdButton.triggerClick();
    pumpUntil ([&] { return answer >= 0; });
    EXPECT_EQ (answer, 3);
    // After an answer the box is hidden and disabled, and a later click gives no second answer.
    EXPECT_FALSE (box->isVisible());
    EXPECT_FALSE (box->isEnabled());

    // Clicked again while it hides: still one answer.
    answer = -1;
    box->firstButton.triggerClick();
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (answer, -1);
}

TEST_F (JobsOverEditor, AQuestionReplacedClosedOrNotShownAnswersNothingOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
    };

    const Case cases[] = {
        { "a newer message", [this] { processor->showMessage ("Second", {}, "Ok", "Cancel"); } },
        { "the editor closed", [this] { editor.reset(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The second case closes the editor, so a fresh one is made and put on the desktop before
        // any case that follows; the first case runs with the fixture's editor.
        if (editor == nullptr)
        {
            editor.reset (processor->createEditorIfNeeded());
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        std::vector<int> answers;
        processor->askMessage ("First", {}, "Confirm", "Cancel", {}, [&] (int a) { answers.push_back (a); });
        c.meanwhile();
        pumpUntil ([&] { return ! answers.empty(); });
        pumpUntil ([] { return false; }, 50);
        // Each case must answer exactly once, with 0, since no button of the question was clicked.
        EXPECT_EQ (answers, std::vector<int> { 0 });
    }

    // Without an editor nobody could answer: no at once, on the message thread.
    std::vector<int> answers;
    // The question is not answered inside askMessage itself: the 0 comes later, from the message
    // loop.
    processor->askMessage ("Unseen", {}, "Confirm", "Cancel", {}, [&] (int a) { answers.push_back (a); });
    EXPECT_TRUE (answers.empty());
    pumpUntil ([&] { return ! answers.empty(); });
    EXPECT_EQ (answers, std::vector<int> { 0 });
}
