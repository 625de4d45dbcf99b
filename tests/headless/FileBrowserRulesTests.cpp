// The file browser's decisions without a window: which click previews, the delete question,
// where the root buttons go.

#include <gtest/gtest.h>
#include "dialogs/FileBrowserRules.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

using namespace testsupport;
using FileBrowserRules::PreviewRequest;

// Exercises the file browser's decision helpers without a window. shouldPreview gets
// PreviewRequest values built over real files in a temporary folder. deleteTitle gets lists of
// paths, and the root-button layout helpers are asked for positions and row counts for one to six
// roots. Each case table pairs an input with the expected answer, and the streamed text names the
// failing case. The preview checks build every request from the same few fields, so the
// expected-true cases also show which defaults allow a preview.
TEST (FileBrowserRules, PreviewOnlyFilesOfTheFirstSetOnceScanned)
{
    TempFolder folder;
    // Creates any parent folder first, so a name such as dir.x/k lands inside a subfolder. It
    // returns the file so a case can be built in one expression.
    auto write = [&folder] (const juce::String& name)
    {
        auto file = folder.file (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    };

    // The cases show that a match needs a whole item of this comma list and ignores letter case.
    const juce::String firstSet { "mp3,wav,ogg,flac,aif" };
    const auto pipe = folder.file ("pipe.wav");
    // A named pipe with an allowed extension exists but is not a regular file, so it must not
    // preview. A non-zero return from mkfifo stops the test before any case runs.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Sets only the file and the list; every other field keeps its PreviewRequest default.
    auto requestFor = [] (const juce::File& file, const juce::String& set)
    {
        PreviewRequest request;
        request.file = file;
        request.firstSetExtensions = set;
        return request;
    };

    struct Case { const char* what; juce::File file; juce::String set; bool previews; };
    const Case cases[] {
        { "upper-case extension",         write ("k.WAV"), firstSet,            true },
        { "part of an item is no item",   write ("k.av"), firstSet,             false },
        { "one letter of an item",        write ("x.a"), firstSet,              false },
        { "no extension passes",          write ("k"), firstSet,                true },
        { "a dot in the folder only",     write ("dir.x/k"), firstSet,          true },
        { "blanks in the list",           write ("s.ogg"), " mp3 , ogg ",       true },
        { "other sets do not count",      write ("k.xyz"), firstSet,            false },
        { "a folder",                     folder.file ("dir.x"), firstSet,      false },
        { "a pipe never opens",           pipe, firstSet,                       false },
        { "a vanished file",              folder.file ("gone.wav"), firstSet,   false },
        { "no file at all",               juce::File(), firstSet,               false },
    };

    for (auto& c : cases)
        EXPECT_EQ (FileBrowserRules::shouldPreview (requestFor (c.file, c.set)), c.previews) << c.what;

    // Each later check starts from a fresh request for a file that does preview and changes one
    // field, so a false answer can only come from that field.
    auto request = requestFor (folder.file ("k.WAV"), firstSet);
    request.scanFinished = false;
    EXPECT_FALSE (FileBrowserRules::shouldPreview (request)) << "still scanning";

    request = requestFor (folder.file ("k.WAV"), firstSet);
    request.locked = true;
    EXPECT_FALSE (FileBrowserRules::shouldPreview (request)) << "player locked";

    request = requestFor (folder.file ("k.WAV"), firstSet);
    // The current file is given as full path text; the same path blocks a new preview.
    request.currentFile = folder.file ("k.WAV").getFullPathName();
    EXPECT_FALSE (FileBrowserRules::shouldPreview (request)) << "already in the player";
}

TEST (FileBrowserRules, DeleteQuestionNamesOneEntryOrCountsThem)
{
    // A single entry is named without its folder and with its extension; a folder is named the
    // same way.
    EXPECT_EQ (FileBrowserRules::deleteTitle ({ juce::File ("/samples/Kick 01.wav") }),
               "Move \"Kick 01.wav\" to Recycle Bin?");
    EXPECT_EQ (FileBrowserRules::deleteTitle ({ juce::File ("/samples/Drums") }), "Move \"Drums\" to Recycle Bin?");
    // Three entries give a count instead of names, and the folder among them is counted too.
    EXPECT_EQ (FileBrowserRules::deleteTitle ({ juce::File ("/a.wav"), juce::File ("/b"), juce::File ("/c.mp3") }),
               "Move 3 files to Recycle Bin?");
}

TEST (FileBrowserRules, FiveRootButtonsToARowThenFavorites)
{
    using juce::Point;
    // Each case lists every root button's expected top-left point, the favourites button's point
    // and the number of rows.
    struct Case { int roots; std::vector<Point<int>> buttons; Point<int> favorites; int rows; };
    // Buttons step 30 across and wrap after five, and each row is 18 high. Favourites take the
    // start of the next row, so six roots put it at y 36 and need a third row.
    const Case cases[] {
        { 1, { { 0, 0 } }, { 0, 18 }, 2 },
        { 3, { { 0, 0 }, { 30, 0 }, { 60, 0 } }, { 0, 18 }, 2 },
        { 5, { { 0, 0 }, { 30, 0 }, { 60, 0 }, { 90, 0 }, { 120, 0 } }, { 0, 18 }, 2 },
        { 6, { { 0, 0 }, { 30, 0 }, { 60, 0 }, { 90, 0 }, { 120, 0 }, { 0, 18 } }, { 0, 36 }, 3 },
    };

    for (auto& c : cases)
    {
        // A button's position depends only on its index k, so the same k must give the same point
        // whatever the root count.
        for (int k = 0; k < c.roots; ++k)
            EXPECT_EQ (FileBrowserRules::rootButtonPosition (k), c.buttons[(size_t) k]) << c.roots << " roots, button " << k;

        EXPECT_EQ (FileBrowserRules::favoritesButtonPosition (c.roots), c.favorites) << c.roots << " roots";
        EXPECT_EQ (FileBrowserRules::buttonRows (c.roots), c.rows) << c.roots << " roots";
    }
}
