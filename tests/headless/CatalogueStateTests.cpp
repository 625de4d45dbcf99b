/*
 * Checks the processor's text clean-up helpers, its filter selection state, its extension sets and
 * its favourites, each against a fresh catalogue database. Filter selections live as one XML child
 * per registered group under toggleButtonsState, and their attributes map a short hash key to each
 * chosen value. mirrorFilterSelections copies that XML into filterSelections, so the XML must be
 * changed before the mirror is read. Extension sets are rows of exteTable, and the wildcard
 * patterns are built from them on each call. SQL run straight on the database file is seen by the
 * next processor call.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "platform/NameBytes.h"

#include <juce_cryptography/juce_cryptography.h>

using namespace testsupport;

using P = SablecordAudioProcessor;

//==============================================================================
TEST (NameCleanup, NamesAreTrimmedAndCut)
{
    // One letter over the 64-character limit, so exactly one is cut.
    const juce::String letters65 = juce::String::repeatedString ("a", 65);

    struct Case { juce::String in, out; } cases[] = {
        { "  Drums \t", "Drums" },
        { "   ", "" },
        { letters65, letters65.substring (0, 64) },
        { juce::String::repeatedString ("b", 64), juce::String::repeatedString ("b", 64) },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xd0\x96"), 70),
          juce::String::repeatedString (juce::CharPointer_UTF8 ("\xd0\x96"), 64) }, // counted in code points
    };

    // Each input is streamed as the failure message, so a failing case names itself.
    for (auto& c : cases)
        EXPECT_EQ (P::sanitizeName (c.in), c.out) << c.in;
}

// Colon, both slashes, star, question mark, double quote, angle brackets and bar are removed,
// outer blanks are trimmed and inner spaces kept.
TEST (NameCleanup, FileNamesLoseIllegalCharacters)
{
    struct Case { juce::String in, out; } cases[] = {
        { " kick:hard\\take ", "kickhardtake" },
        { "a/b*c?d\"e<f>g|h", "abcdefgh" },
        { juce::String::repeatedString ("x", 100), juce::String::repeatedString ("x", 64) },
        { "snare 01.wav", "snare 01.wav" },
    };

    for (auto& c : cases)
        EXPECT_EQ (P::sanitizeFileName (c.in), c.out) << c.in;
}

// A file name is at most 255 bytes: 64 characters of a four-byte script are more.
TEST (NameCleanup, FileNamesFitIn255BytesWithTheirExtensionCutAtAWholeCharacter)
{
    auto utf8 = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };
    auto times = [] (const juce::String& text, int n) { return juce::String::repeatedString (text, n); };
    // Characters of two, three and four UTF-8 bytes, used to reach the 255-byte limit before or
    // after the 64-character one.
    const auto e = utf8 ("\xc3\xa9"), zhong = utf8 ("\xe4\xb8\xad"), smile = utf8 ("\xf0\x9f\x98\x80");

    // Example: 62 four-byte characters take 248 bytes, and with ".wav" that makes 252; a 63rd
    // would make 256. In "mixed, within both limits", 40 three-byte plus 24 four-byte characters
    // take 216 bytes, so the 64-character limit binds first. With a 252-byte extension only 3
    // bytes are left, so one two-byte character fits.
    struct Case { const char* what; juce::String typed, extension, kept; } cases[] = {
        { "one byte", times ("x", 300), ".wav", times ("x", 64) },
        { "two bytes", times (e, 100), ".wav", times (e, 64) },                            // 128 bytes
        { "three bytes", times (zhong, 100), ".wav", times (zhong, 64) },                  // 192 bytes
        { "four bytes", times (smile, 70), ".wav", times (smile, 62) },                     // 248 + 4
        { "four bytes, no extension", times (smile, 70), "", times (smile, 63) },          // 252
        { "exactly 255 bytes", times (smile, 70), ".ab", times (smile, 63) },              // 252 + 3
        { "extension beyond ASCII", times (smile, 70), utf8 (".w\xc3\xa4v"), times (smile, 62) },
        { "mixed scripts", "a" + times (smile, 70), ".wav", "a" + times (smile, 62) },     // 249 + 4
        { "mixed, within both limits", times (zhong, 40) + times (smile, 30), ".wav", times (zhong, 40) + times (smile, 24) },
        { "room for a character and a half", times (e, 3), "." + times ("x", 251), e },
        { "no room left", "kick", "." + times ("x", 260), "" },
    };

    for (auto& c : cases)
    {
        // Only the stem comes back, without the extension, which is why kept holds no extension.
        const auto name = P::sanitizeFileName (c.typed, c.extension);
        const std::string bytes (name.toRawUTF8());

        EXPECT_EQ (name, c.kept) << c.what;
        // A cut inside a multi-byte character would leave bytes that are not valid UTF-8.
        EXPECT_TRUE (platform::isValidUtf8 (bytes)) << c.what;

        // The byte bound is only checked when the extension fits on its own; with the 261-byte
        // extension no stem can meet it, and the name is empty.
        if (c.extension.getNumBytesAsUTF8() <= 255)
            EXPECT_LE (bytes.size() + c.extension.getNumBytesAsUTF8(), 255u) << c.what;
    }
}

TEST (NameCleanup, ExtensionListsAreReducedToSingleCommas)
{
    // Semicolons and blanks separate extensions like commas; dots never do.
    struct Case { juce::String in, out; } cases[] = {
        { ".WAV; mp3 ,,ogg", "WAV,mp3,ogg" },
        { " .AIFF ; aifc,", "AIFF,aifc" },
        { "wav mp3\tflac\n;;ogg", "wav,mp3,flac,ogg" },
        { "w.a.v", "wav" },
        { "wav, mp3, ogg", "wav,mp3,ogg" },
        { ".wav,,.MP3,", "wav,MP3" },
        { " . . ", "" },
        { "wav; mp3", "wav,mp3" },
        { " ; ; ", "" },
        { ",,,flac,,,,aif,,", "flac,aif" },
        { ",", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (P::normaliseExtensionList (c.in), c.out) << c.in;
}

//==============================================================================
TEST (FilterSelection, KeysAreShortMd5OfUtf8)
{
    // A key is "A_" followed by the first 12 hex digits of the MD5 of the text.
    EXPECT_EQ (P::filterSelectionKey ("abc"), "A_900150983cd2");
    EXPECT_EQ (P::filterSelectionKey (""), "A_d41d8cd98f00");
    // MD5 of the UTF-8 bytes of "é" (c3 a9) is 1ed9500a...; not of a Latin-1 byte.
    EXPECT_EQ (P::filterSelectionKey (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"))),
               "A_" + juce::MD5 (juce::CharPointer_UTF8 ("\xc3\xa9")).toHexString().substring (0, 12));
    // Keys differ by case, even though group tags are matched ignoring case.
    EXPECT_NE (P::filterSelectionKey ("Drums"), P::filterSelectionKey ("drums"));
}

// Registers the groups type, att_Mood and att_Drums in that order, so group (0), (1) and (2) are
// those children.
class FilterSelectionState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = catalogue.makeProcessor();

        for (auto* id : { "type", "att_Mood", "att_Drums" })
            processor->addFilterSelectionGroup (id);
    }

    // Dereferenced without a check, so i must be below the number of children.
    juce::XmlElement& group (int i) { return *processor->toggleButtonsState->getChildElement (i); }

    // Declared before processor, so it is destroyed after the processor.
    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
};

TEST_F (FilterSelectionState, OperationsChangeTheNamedGroupOnly)
{
    processor->updateFilterSelection ("newatt", "Drums", "ATT_MOOD"); // tags match ignoring case
    processor->updateFilterSelection ("newatt", "Drums", "att_Mood");
    processor->updateFilterSelection ("change", "Dark", "att_Mood");
    processor->updateFilterSelection ("newatt", "Kits", "att_Unknown");
    processor->updateFilterSelection ("bogus", "X", "att_Mood");

    // Two attributes: the repeated Drums kept one key, and the unknown tag and unknown operation
    // changed nothing.
    ASSERT_EQ (group (1).getNumAttributes(), 2);
    EXPECT_EQ (group (1).getAttributeName (0), P::filterSelectionKey ("Drums"));
    EXPECT_EQ (group (1).getAttributeValue (1), "Dark");
    EXPECT_EQ (group (0).getNumAttributes(), 0);

    // Removing a value that was never set leaves the group as it was.
    processor->updateFilterSelection ("remove_att", "Never set", "att_Mood");
    EXPECT_EQ (group (1).getNumAttributes(), 2);
    processor->updateFilterSelection ("remove_att", "Drums", "att_Mood");
    ASSERT_EQ (group (1).getNumAttributes(), 1);
    EXPECT_EQ (group (1).getAttributeValue (0), "Dark");

    processor->updateFilterSelection ("newatt", "Loud", "att_Drums");
    // Clears the values of every group but keeps the three children.
    processor->updateFilterSelection ("resetall", {}, {});
    EXPECT_EQ (processor->toggleButtonsState->getNumChildElements(), 3);

    processor->mirrorFilterSelections();
    ASSERT_EQ (processor->filterSelections.size(), 3);

    // A mirrored entry holds the group's tag followed by its values, so a size of 1 means no value
    // survived the reset.
    for (auto* g : processor->filterSelections)
        EXPECT_EQ (g->size(), 1);

    EXPECT_EQ (processor->filterSelections[1]->getReference (0), "att_Mood");
}

TEST_F (FilterSelectionState, MirrorListsValuesInOrderAndGroupsComeAndGo)
{
    processor->updateFilterSelection ("newatt", "Wav", "type");
    processor->updateFilterSelection ("newatt", "Aiff", "type");
    // A second child is appended, not merged; updates by tag reach only the first, so the later
    // one stays empty.
    processor->addFilterSelectionGroup ("att_Mood"); // a second child with the same tag
    processor->updateFilterSelection ("newatt", "Calm", "att_Mood");

    processor->mirrorFilterSelections();
    ASSERT_EQ (processor->filterSelections.size(), 4);
    // The values follow in the order they were added.
    EXPECT_EQ (*processor->filterSelections[0], texts ({ "type", "Wav", "Aiff" }));
    EXPECT_EQ (*processor->filterSelections[1], texts ({ "att_Mood", "Calm" }));
    EXPECT_EQ (*processor->filterSelections[3], texts ({ "att_Mood" }));

    // Matched ignoring case, and only the first child with that tag goes.
    processor->removeFilterSelectionGroup ("att_mood"); // the first one
    processor->removeFilterSelectionGroup ("att_None");
    processor->mirrorFilterSelections();
    ASSERT_EQ (processor->filterSelections.size(), 3);
    // After the removal the empty att_Mood child moved up from position 3 to position 2.
    EXPECT_EQ (*processor->filterSelections[2], texts ({ "att_Mood" }));
}

TEST_F (FilterSelectionState, RenamingATypeMovesItsSelectionToTheEnd)
{
    processor->updateFilterSelection ("newatt", "Drums", "type");
    processor->updateFilterSelection ("newatt", "Wav", "type");

    // An absent type leaves the group unchanged.
    processor->renameTypeInFilterSelection ("Absent", "Other");
    EXPECT_EQ (group (0).getNumAttributes(), 2);

    processor->renameTypeInFilterSelection ("Drums", "Kits");
    ASSERT_EQ (group (0).getNumAttributes(), 2);
    // The old key goes and the new one is appended, so Wav is now first.
    EXPECT_EQ (group (0).getAttributeValue (0), "Wav");
    EXPECT_EQ (group (0).getAttributeName (1), P::filterSelectionKey ("Kits"));
    EXPECT_EQ (group (0).getAttributeValue (1), "Kits");
}

//==============================================================================
class ExtensionSets : public ::testing::Test
{
protected:
    void SetUp() override { processor = catalogue.makeProcessor(); }

    // Writes straight into exteTable, bypassing addExtensionSet, so the list is stored exactly as
    // given.
    void addSet (const juce::String& name, const juce::String& list, const juce::String& enabled)
    {
        ASSERT_TRUE (runSql (catalogue.databaseFile(), "INSERT INTO exteTable (name,ext_array,type,enabled) VALUES ('"
                                                           + name + "','" + list + "','user','" + enabled + "')"));
    }

    juce::StringArray column (const juce::String& sql) { return querySingleColumn (catalogue.databaseFile(), sql); }

    ReadyCatalogue catalogue;
    std::unique_ptr<SablecordAudioProcessor> processor;
};

TEST_F (ExtensionSets, WildcardsFollowTheEnabledSets)
{
    // The set seeded with the catalogue gives these five extensions, and the same text is kept in
    // audioWildcard.
    EXPECT_EQ (processor->buildEnabledWildcard(), "*.mp3;*.wav;*.ogg;*.flac;*.aif");
    EXPECT_EQ (processor->audioWildcard, "*.mp3;*.wav;*.ogg;*.flac;*.aif");

    runSql (catalogue.databaseFile(), "UPDATE exteTable SET enabled='0' WHERE id=1");
    addSet ("Loops", "wav", "1");
    addSet ("Kits", "mp3,ogg", "1");
    addSet ("Off", "aiff", "0");

    // Only enabled sets count, in table order; the disabled seed set and "Off" are skipped.
    EXPECT_EQ (processor->buildEnabledWildcard(), "*.wav;*.mp3;*.ogg");

    // The test pattern for an edit leaves the shared pattern alone, and counts disabled sets.
    EXPECT_EQ (processor->buildWildcardExcept (1), "*.mp3;*.wav;*.ogg;*.flac;*.aif;*.mp3;*.ogg;*.aiff");
    EXPECT_EQ (processor->audioWildcard, "*.wav;*.mp3;*.ogg");

    // With no sets both patterns are empty, with no stray separator.
    runSql (catalogue.databaseFile(), "DELETE FROM exteTable");
    EXPECT_EQ (processor->buildEnabledWildcard(), "");
    EXPECT_EQ (processor->buildWildcardExcept (0), "");
}

TEST_F (ExtensionSets, ASetOf200000ExtensionsGivesItsWholeListAndPattern)
{
    // A pasted list with blanks, dots and doubled commas.
    juce::MemoryOutputStream typed, list, pattern;

    for (int i = 0; i < 200000; ++i)
    {
        // Every third entry is followed by three commas, and every entry has a blank and a dot
        // before it.
        typed << " ." << "e" << i << (i % 3 == 0 ? ",,," : ", ");
        list << (i > 0 ? "," : "") << "e" << i;
        pattern << (i > 0 ? ";" : "") << "*.e" << i;
    }

    ASSERT_EQ (P::normaliseExtensionList (typed.toString()), list.toString());

    runSql (catalogue.databaseFile(), "UPDATE exteTable SET enabled='0' WHERE id=1");
    addSet ("Many", list.toString(), "1");
    addSet ("Few", "wav,aif", "1");

    // Each extension of Many becomes "*." plus the extension, and the pattern of Few follows.
    EXPECT_EQ (processor->buildEnabledWildcard(), pattern.toString() + ";*.wav;*.aif");
    // Again the second row, Many, is left out, while the disabled seed set is counted.
    EXPECT_EQ (processor->buildWildcardExcept (1), "*.mp3;*.wav;*.ogg;*.flac;*.aif;*.wav;*.aif");
}

TEST_F (ExtensionSets, AddingNormalisesAndRefusesTheReservedList)
{
    // Stored as "Drums" with the list "WAV,mp3,ogg": outer blanks trimmed, dots dropped,
    // separators reduced to single commas.
    EXPECT_TRUE (processor->addExtensionSet ("  Drums  ", ".WAV; mp3 ,,ogg"));
    // Refused, and nothing is stored: the table below holds no row for it.
    EXPECT_FALSE (processor->addExtensionSet ("Same", " wav, mp3, ogg "));
    // A list that reduces to nothing is refused.
    EXPECT_FALSE (processor->addExtensionSet ("Dots", " . . "));
    EXPECT_TRUE (processor->addExtensionSet ("Order", "mp3,wav,ogg"));
    // The quote stays in the name but is dropped from the list, which is stored as "its".
    EXPECT_TRUE (processor->addExtensionSet ("Quote's", "it's"));

    // Rows above id 1 only, which leaves out the seeded set.
    EXPECT_EQ (column ("SELECT name || '|' || ext_array || '|' || type || '|' || enabled FROM exteTable WHERE id > 1"),
               texts ({ "Drums|WAV,mp3,ogg|user|1", "Order|mp3,wav,ogg|user|1", "Quote's|its|user|1" }));
}

TEST_F (ExtensionSets, RenamingRetypesRowsAndSelections)
{
    addSet ("Drums", "wav", "1");
    runSql (catalogue.databaseFile(), "INSERT INTO mainTable (file_name,type) VALUES ('a','Drums'),('b','Drums'),('c','Other')");
    processor->addFilterSelectionGroup ("type");
    processor->updateFilterSelection ("newatt", "Drums", "type");
    processor->mirrorFilterSelections();

    // With "2" as the first argument, the third argument is the new name and the last the old one.
    // Catalogue rows of that type, the XML key and the mirrored selection all follow the rename.
    processor->changeExtensionSet ("2", "2", "Kits", "Drums");

    EXPECT_EQ (column ("SELECT name FROM exteTable WHERE id=2"), texts ({ "Kits" }));
    EXPECT_EQ (column ("SELECT type FROM mainTable ORDER BY id"), texts ({ "Kits", "Kits", "Other" }));
    EXPECT_EQ (*processor->filterSelections[0], texts ({ "type", "Kits" }));
    EXPECT_EQ (processor->toggleButtonsState->getChildElement (0)->getStringAttribute (P::filterSelectionKey ("Kits")), "Kits");

    // With "3" the third argument replaces the list, and no old name is needed.
    processor->changeExtensionSet ("3", "2", "wav,aiff", "");
    EXPECT_EQ (column ("SELECT ext_array FROM exteTable WHERE id=2"), texts ({ "wav,aiff" }));

    // An unknown first argument is refused.
    EXPECT_FALSE (processor->changeExtensionSet ("9", "2", "x", "Kits"));
}

TEST_F (ExtensionSets, TheSeedSetKeepsItsNameAndStays)
{
    runSql (catalogue.databaseFile(), "INSERT INTO mainTable (file_name,type) VALUES ('a','Audio')");

    // Set 1 can be neither renamed nor deleted, and its catalogue rows keep their type.
    EXPECT_FALSE (processor->changeExtensionSet ("2", "1", "Renamed", "Audio"));
    EXPECT_FALSE (processor->deleteExtensionSet ("1", "Audio"));
    EXPECT_EQ (column ("SELECT name FROM exteTable"), texts ({ "Audio" }));
    EXPECT_EQ (column ("SELECT type FROM mainTable"), texts ({ "Audio" }));

    // Its list may still change.
    EXPECT_TRUE (processor->changeExtensionSet ("3", "1", "mp3,wav", ""));
    EXPECT_EQ (column ("SELECT ext_array FROM exteTable"), texts ({ "mp3,wav" }));
}

TEST_F (ExtensionSets, DeletingRemovesTheSetAndItsRows)
{
    addSet ("Drums", "wav", "1");
    runSql (catalogue.databaseFile(), "INSERT INTO mainTable (file_name,type) VALUES ('a','Drums'),('b','Audio WAV file')");

    // The set's row goes, and so do the catalogue rows of its type; rows of other types stay.
    EXPECT_TRUE (processor->deleteExtensionSet ("2", "Drums"));
    EXPECT_EQ (column ("SELECT name FROM exteTable"), texts ({ "Audio" }));
    EXPECT_EQ (column ("SELECT file_name FROM mainTable"), texts ({ "b" }));
}

//==============================================================================
TEST_F (ExtensionSets, FavouritesAreStoredExactly)
{
    // The single quote must reach the table unchanged and still be found.
    const juce::String quoted = "/home/o'brien/Samples";

    // Paths differing only in case are stored as two favourites.
    for (auto* path : { "/data/Samples", "/data/samples" })
    {
        EXPECT_FALSE (processor->isFavorite (path));
        EXPECT_TRUE (processor->addFavorite (path));
        EXPECT_TRUE (processor->isFavorite (path));
    }

    EXPECT_TRUE (processor->addFavorite (quoted));
    EXPECT_TRUE (processor->isFavorite (quoted));

    // Reloads favorites from the table, in the order they were added.
    processor->loadFavorites();
    EXPECT_EQ (*processor->favorites, texts ({ "/data/Samples", "/data/samples", quoted }));

    processor->removeFavorite (quoted);
    // Removing a path that is not stored changes nothing.
    processor->removeFavorite ("/not/there");
    processor->loadFavorites();
    EXPECT_EQ (*processor->favorites, texts ({ "/data/Samples", "/data/samples" }));

    // A test that cannot run counts as found, so nobody adds a second row.
    runSql (catalogue.databaseFile(), "DROP TABLE favoritesTable");
    EXPECT_TRUE (processor->isFavorite ("/data/new"));
    EXPECT_FALSE (processor->addFavorite ("/data/new"));
}
