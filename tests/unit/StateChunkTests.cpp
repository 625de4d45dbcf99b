/*
 * These tests cover the processor's saved state chunk and the StateChunk reader it relies on. A
 * chunk is a four-byte magic, a little-endian 32-bit length, the XML text of one ALLSTATES element
 * on a single line, and a trailing zero byte. The helpers save a processor into a block, cut the
 * XML text back out, and build hand-made chunks whose header and length can disagree with their
 * content. Each test gets a fresh processor from a ReadyCatalogue. It then either inspects the
 * saved bytes, feeds restore a chunk and checks the members, or calls the reader's parse and
 * number functions directly.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "core/Alerts.h"
#include "core/PluginProcessor.h"
#include "core/StateChunk.h"

namespace
{
    // Returns exactly what getStateInformation writes, so tests compare whole chunks byte for
    // byte.
    juce::MemoryBlock saved (SablecordAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Skips the 8 header bytes and drops the trailing zero, so 9 bytes are not text. A 20-byte
    // chunk gives 11 characters of XML.
    juce::String xmlText (const juce::MemoryBlock& chunk)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
    }

    // Writes magic and length exactly as given, even when the length disagrees with the text, so
    // tests can forge bad headers. Both ints go out little-endian, and the zero terminator can be
    // left off to build a truncated chunk.
    juce::MemoryBlock chunkWith (juce::uint32 magic, juce::int32 length, const juce::String& xml, bool zero = true)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt (length);
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());

        if (zero)
            out.writeByte (0);

        return out.getMemoryBlock();
    }

    // The size is narrowed to int, as setStateInformation takes it.
    void restore (SablecordAudioProcessor& p, const juce::MemoryBlock& chunk)
    {
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
}

// Twenty significant digits make 0.1 show its binary rounding error. Whole values lose their
// decimal point, and 1e21 switches to exponent form.
TEST (StateChunk, DoublesUseGeneralNotationWithTwentyDigits)
{
    // Each pair is an input value and the exact text formatDouble must return.
    const std::pair<double, const char*> cases[] = {
        { -6.0, "-6" }, { 0.5, "0.5" }, { 0.0, "0" }, { 210.0, "210" },
        { 0.1, "0.10000000000000000555" }, { 1.0e21, "1e+21" }, { -0.25, "-0.25" },
    };

    for (auto& [value, text] : cases)
        EXPECT_EQ (StateChunk::formatDouble (value), juce::String (text)) << value;
}

// Checks the framing, the one-line form, the escaping and the fixed order of every root attribute
// in a saved chunk.
TEST (StateChunk, WrittenBytesAreHeaderOneLineElementAndZero)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    p->volumeDb = -6.0;
    p->loopStart = 0.5;
    p->isLoop = false;
    // The search text holds quotes, angle brackets, an ampersand and a non-ASCII letter, so every
    // escape path of the writer runs.
    p->searchString = juce::String (juce::CharPointer_UTF8 ("a \"quoted\" <tag> & caf\xc3\xa9"));

    const auto chunk = saved (*p);
    auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    // Nine bytes is header plus terminator, so a larger chunk must carry some XML.
    ASSERT_GT (chunk.getSize(), 9u);

    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length field counts only the XML bytes. A 1009-byte chunk declares 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = xmlText (chunk);
    EXPECT_TRUE (text.startsWith ("<ALLSTATES alldiscstates=\"")) << text;
    EXPECT_TRUE (text.endsWith ("/>"));
    // The element must sit on one line with no XML declaration in front of it.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.contains ("<?xml"));
    EXPECT_TRUE (text.contains (" velocity=\"-6\" isloop=\"0\" rootkey=\"60\" lock=\"0\" showkeys=\"1\" "));
    EXPECT_TRUE (text.contains (" loopstart=\"0.5\" loopend=\"0\" currentpos=\"0\" isselected=\"0\" "));
    // Non-ASCII characters are written as decimal character references, not raw UTF-8.
    EXPECT_TRUE (text.contains ("searchstring=\"a &quot;quoted&quot; &lt;tag&gt; &amp; caf&#233;\""));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Attributes must appear in exactly this order, and the count check below rules out any extra
    // ones.
    const juce::StringArray order { "alldiscstates", "size", "table", "verscroll", "selectedrow", "selectedtab",
        "selectedfavfolder", "selecteddisk", "logicalorand", "velocity", "isloop", "rootkey", "lock", "showkeys",
        "currentfileinthumb", "currentfileduration", "selectfrombrowser", "selectedsearch", "searchstring",
        "fromsearch", "searchcategory", "loopstart", "loopend", "currentpos", "isselected", "statedatabasepath",
        "togglebtns", "filebrowser", "propertypanel", "leftSizeBar", "midSizeBar", "rightSizeBar", "favSizeBar",
        "leftSizeBar2", "midSizeBar2", "rightSizeBar2", "favSizeBar2" };

    ASSERT_EQ (xml->getNumAttributes(), order.size());

    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]);

    EXPECT_EQ (xml->getStringAttribute ("searchstring"), p->searchString);
    // The filter selections are stored as a whole XML document, declaration included, inside one
    // attribute value.
    EXPECT_TRUE (xml->getStringAttribute ("togglebtns").startsWith ("<?xml"));

    // Saving again without changes gives the same bytes.
    EXPECT_EQ (saved (*p), chunk);
}

// A chunk that fails any check must leave every member untouched. Both the checked members and the
// final byte comparison with the first save show this.
TEST (StateChunk, RejectedChunksChangeNothing)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    const auto before = saved (*p);
    // Restoring this text would change volumeDb and logicalOrAnd, so any case that slips through
    // shows up in the two checks in the loop.
    const juce::String valid ("<ALLSTATES velocity=\"-20\" logicalorand=\"X\"/>");
    // The entity refers to itself, so expanding it could never end. The chunk has to be refused as
    // a whole.
    const juce::String selfEntity ("<!DOCTYPE ALLSTATES [<!ENTITY a \"x&a;\">]><ALLSTATES velocity=\"-20\" logicalorand=\"&a;\"/>");

    // Each case breaks one rule: header only, wrong magic, a length of zero or below, text that is
    // not XML, XML cut off, empty text, or a recursive entity.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "eight bytes", chunkWith (StateChunk::magic, 0, {}, false) },
        { "other magic", chunkWith (0x6b6e7546, valid.length(), valid) },
        { "length zero", chunkWith (StateChunk::magic, 0, valid) },
        { "length negative", chunkWith (StateChunk::magic, -5, valid) },
        { "not XML", chunkWith (StateChunk::magic, 9, "not xml!!") },
        { "truncated XML", chunkWith (StateChunk::magic, 20, valid.substring (0, 20)) },
        { "empty text", chunkWith (StateChunk::magic, 1, "") },
        { "entity naming itself", chunkWith (StateChunk::magic, (juce::int32) selfEntity.getNumBytesAsUTF8(), selfEntity) },
    };

    // The loop runs all cases on the same processor, so the checks also show that earlier refusals
    // left nothing behind.
    for (auto& [name, chunk] : cases)
    {
        restore (*p, chunk);
        EXPECT_EQ (p->logicalOrAnd, "OR") << name;
        EXPECT_EQ (p->volumeDb, 0.0) << name;
    }

    // A huge chunk is refused before it is parsed.
    {
        // A valid header declaring the largest int32 length, followed by a readable element.
        auto huge = chunkWith (StateChunk::magic, 0x7fffffff, valid);
        // setSize with zero fill pads the block to one byte past maxChunkBytes, so only the size
        // can be the reason for refusal.
        huge.setSize ((size_t) StateChunk::maxChunkBytes + 1, true);
        restore (*p, huge);
        EXPECT_EQ (p->volumeDb, 0.0);
    }

    // A null pointer with a non-zero size, then 50 random buffers of 1 to 4096 bytes. Each buffer
    // starts with the magic's first letter so the header check is not the only thing exercised.
    p->setStateInformation (nullptr, 100);
    juce::MemoryBlock random (4096);
    juce::Random r (7);

    for (int round = 0; round < 50; ++round)
    {
        r.fillBitsRandomly (random.getData(), random.getSize());
        // Seed 7 makes the random rounds repeat identically on every run.
        static_cast<char*> (random.getData())[0] = 'V';
        p->setStateInformation (random.getData(), 1 + r.nextInt ((int) random.getSize()));
    }

    // The chunk after all the bad input equals the one saved before it, so nothing anywhere
    // changed.
    EXPECT_EQ (saved (*p), before);
}

// A declared length past the end of the block is not an error. The reader takes the XML bytes that
// are actually there.
TEST (StateChunk, LengthBeyondTheChunkReadsTheBytesPresent)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    const juce::String xml ("<ALLSTATES velocity=\"-12.5\" rootkey=\"48\"/>");

    // The length says 0x7fffffff, but the element is read from the bytes after the header.
    restore (*p, chunkWith (StateChunk::magic, 0x7fffffff, xml));
    EXPECT_EQ (p->volumeDb, -12.5);
    EXPECT_EQ (p->rootKey.load(), 48);
}

// Attributes missing from a chunk do not keep the current values. Each member falls back to a
// fixed read default.
TEST (StateChunk, AbsentAttributesTakeTheReadDefaults)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    // These are set away from their read defaults, so each check below proves the default was
    // applied.
    p->isLoop = false;
    p->rootKey = 72;
    p->leftSizeBar = 1;
    p->selectedSearch = "x";
    p->toggleButtonsState->setAttribute ("A_1", "v");

    // A root with no attributes. The declared length of 12 matches the text exactly.
    restore (*p, chunkWith (StateChunk::magic, 12, "<ALLSTATES/>"));

    // -6 is the read default, not the 0 a new processor holds, as the rejection test shows.
    EXPECT_EQ (p->volumeDb, -6.0);
    EXPECT_EQ (p->logicalOrAnd, "AND");
    EXPECT_TRUE (p->isLoop);
    EXPECT_EQ (p->rootKey.load(), 60);
    EXPECT_EQ (p->editorSize, "1100, 700");
    EXPECT_EQ (p->selectedSearch, "All attributes");
    EXPECT_TRUE (p->showKeys);
    EXPECT_EQ (p->leftSizeBar, 210);
    EXPECT_EQ (p->midSizeBar2, 480);
    EXPECT_EQ (p->loopEnd.load(), 0.0);
    EXPECT_EQ (p->toggleButtonsState->getTagName(), "TOGGLEBTNSSTATE");
    EXPECT_EQ (p->toggleButtonsState->getNumAttributes(), 0);
    EXPECT_TRUE (p->discStates.isEmpty());
}

// Saving one processor and restoring into another must carry every member across. The disc-state
// list must hold one entry per root, not accumulate.
TEST (StateChunk, RoundTripKeepsEveryMemberAndOneDiscStatePerRoot)
{
    testsupport::ReadyCatalogue catalogue;
    auto source = catalogue.makeProcessor();
    source->selectedTab = 1;
    source->verticalScroll = 0.3;
    source->tableHeaderState = "<TABLELAYOUT sortedCol=\"2\"/>";
    source->rootKey = 48;
    source->loopStart = 1.25;
    source->loopEnd = 2.5;
    source->isSelected = true;
    source->favSizeBar2 = 123;
    source->fileBrowserOpenness = "<?xml version=\"1.0\"?>\n<OPEN id=\"/\"/>";
    source->toggleButtonsState->createNewChildElement ("type")->setAttribute ("A_0123456789ab", "Drums & \"Perc\"");
    // Each disc state is a root name plus its openness XML. A newline in the value must survive
    // the attribute escaping.
    source->discStates.add (new juce::StringArray ("/", "<OPEN a=\"1\"/>\nline two"));
    source->discStates.add (new juce::StringArray ("Favorites", ""));

    const auto chunk = saved (*source);

    auto target = catalogue.makeProcessor();
    // A stale entry for the same root, plus two restores, checks that restore replaces the list
    // instead of appending to it.
    target->discStates.add (new juce::StringArray ("/", "stale"));
    restore (*target, chunk);
    restore (*target, chunk);

    EXPECT_EQ (target->selectedTab, 1);
    EXPECT_EQ (target->verticalScroll, 0.3);
    EXPECT_EQ (target->tableHeaderState, source->tableHeaderState);
    EXPECT_EQ (target->rootKey.load(), 48);
    EXPECT_EQ (target->loopStart.load(), 1.25);
    EXPECT_EQ (target->loopEnd.load(), 2.5);
    EXPECT_TRUE (target->isSelected);
    EXPECT_EQ (target->favSizeBar2, 123);
    EXPECT_EQ (target->fileBrowserOpenness, source->fileBrowserOpenness);
    EXPECT_TRUE (target->toggleButtonsState->isEquivalentTo (source->toggleButtonsState.get(), false));
    // The chunk records the catalogue database it was saved with. Here that matches the target's
    // database.
    EXPECT_EQ (target->stateDatabasePath, catalogue.databaseFile().getFullPathName());

    ASSERT_EQ (target->discStates.size(), 2);
    EXPECT_EQ (*target->discStates[0], juce::StringArray ("/", "<OPEN a=\"1\"/>\nline two"));
    EXPECT_EQ (*target->discStates[1], juce::StringArray ("Favorites", ""));

    // The same database: the filter selections stay.
    EXPECT_EQ (target->toggleButtonsState->getNumChildElements(), 1);
}

// When the chunk names a different database, the selection element keeps its structure, but the
// child's attributes are cleared.
TEST (StateChunk, AnotherDatabaseDropsTheFilterSelections)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    // The togglebtns value is itself escaped XML: one type child carrying one selection attribute.
    const juce::String xml ("<ALLSTATES statedatabasepath=\"/elsewhere/other.db\" "
                            "togglebtns=\"&lt;TOGGLEBTNSSTATE&gt;&lt;type A_1=&quot;x&quot;/&gt;&lt;/TOGGLEBTNSSTATE&gt;\"/>");

    restore (*p, chunkWith (StateChunk::magic, xml.length(), xml));

    EXPECT_EQ (p->stateDatabasePath, "/elsewhere/other.db");
    EXPECT_EQ (p->toggleButtonsState->getTagName(), "TOGGLEBTNSSTATE");
    ASSERT_EQ (p->toggleButtonsState->getNumChildElements(), 1);
    // The type child survives with none of its attributes.
    EXPECT_EQ (p->toggleButtonsState->getChildElement (0)->getNumAttributes(), 0);
}

// Overlong restored strings are cut. The mismatched-database alert quotes the stored path,
// truncated, and raises exactly one message.
TEST (StateChunk, RestoredTextsThatWindowsShowAreCut)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    juce::StringArray shown;
    // The watcher captures every alert message during the restore. It is cleared again before the
    // checks so no later test sees it.
    Alerts::setWatcher ([&shown] (const juce::String&, const juce::String& message) { shown.add (message); });

    // Two million characters each, far past any cut, so the truncation is visible.
    const auto longPath = "/" + juce::String::repeatedString ("d", 2000000);
    const auto longDuration = juce::String::repeatedString ("9", 2000000);
    const juce::String xml ("<ALLSTATES statedatabasepath=\"" + longPath + "\" currentfileduration=\"" + longDuration
                            + "\" searchstring=\"  " + longDuration + "\"/>");

    restore (*p, chunkWith (StateChunk::magic, (int) xml.getNumBytesAsUTF8(), xml));
    Alerts::setWatcher ({});

    // The player's duration and the search field: the limit of typed names.
    EXPECT_EQ (p->currentFileDuration, longDuration.substring (0, 64));
    // The stored value starts with two blanks, yet the result equals the first 64 digits, so
    // leading blanks go before the cut.
    EXPECT_EQ (p->searchString, longDuration.substring (0, 64));

    // The alert names the other catalogue with as much as a path can hold.
    ASSERT_EQ (shown.size(), 1);
    // The path in the message is exactly its first 4096 characters, inside single quotes.
    EXPECT_TRUE (shown[0].contains ("'" + longPath.substring (0, 4096) + "'"));
    // The bound allows the cut path, this catalogue's own path and at most about 100 characters of
    // wording.
    EXPECT_LT (shown[0].length(), 4096 + 100 + catalogue.databaseFile().getFullPathName().length());
}

// A document type hidden inside an escaped attribute value makes only that value be discarded. The
// rest of the chunk is still read.
TEST (StateChunk, DocumentTypesInsideValuesAreIgnored)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();
    // An escaped document that declares a self-referencing entity. It is used for both nested XML
    // values.
    const juce::String inner ("&lt;!DOCTYPE X [&lt;!ENTITY a &quot;x&amp;a;&quot;&gt;]&gt;&lt;X a=&quot;&amp;a;&quot;/&gt;");
    const juce::String xml ("<ALLSTATES velocity=\"-12\" togglebtns=\"" + inner + "\" alldiscstates=\"" + inner + "\"/>");

    restore (*p, chunkWith (StateChunk::magic, xml.length(), xml));

    EXPECT_EQ (p->volumeDb, -12.0);
    EXPECT_EQ (p->toggleButtonsState->getTagName(), "TOGGLEBTNSSTATE");
    EXPECT_TRUE (p->discStates.isEmpty());
}

// parseValue must accept any of the framework's own output forms and yield the same element the
// framework parser would.
TEST (StateChunkReader, ReadsWhatTheWritersWriteAsTheFrameworkWouldHave)
{
    juce::XmlElement root ("TOGGLEBTNSSTATE");
    auto* type = root.createNewChildElement ("type");
    // The values mix escapes, both quote kinds, non-ASCII text, tabs and CR-LF, so every escaping
    // rule round-trips.
    type->setAttribute ("A_900150983cd2", juce::String (juce::CharPointer_UTF8 ("Dr\xc3\xbcms & \"Perc\" <dry> 'x' \xf0\x9f\xa5\x81")));
    type->setAttribute ("A_0123456789ab", "tab\there\r\nline two");
    root.createNewChildElement ("att_Mood")->addTextElement ("  some text & more  ");
    root.createNewChildElement ("att_Empty");

    const std::pair<const char*, juce::String> forms[] = {
        { "single line with header", root.toString (juce::XmlElement::TextFormat().singleLine()) },
        { "several lines with header", root.toString() },
        { "without header", root.toString (juce::XmlElement::TextFormat().withoutHeader()) },
        { "the chunk's own writer", StateChunk::elementOnOneLine (root) },
    };

    for (auto& [name, text] : forms)
    {
        // filterSelectionDepth is the nesting limit the selection tree needs: root, child and one
        // text element.
        auto parsed = StateChunk::parseValue (text, StateChunk::filterSelectionDepth);
        ASSERT_NE (parsed, nullptr) << name;
        EXPECT_TRUE (parsed->isEquivalentTo (&root, false)) << name << "\n" << parsed->toString();
        // Also compared against the framework's own parse of the same text, not only the source
        // element.
        EXPECT_TRUE (parsed->isEquivalentTo (juce::parseXML (text).get(), false)) << name;
    }

    // Every entity form, both quotes, blanks around '='.
    auto parsed = StateChunk::parseValue ("<?xml version='1.0'?>\n<A x = 'a&apos;b&quot;' y=\"&#65;&#x42;&#X43;&#x1F600;&lt;&gt;&amp;\"/>", 1);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("x"), "a'b\"");
    EXPECT_EQ (parsed->getStringAttribute ("y"), juce::String (juce::CharPointer_UTF8 ("ABC\xf0\x9f\x98\x80<>&")));

    // readRootAttributes returns the root's attributes as ordered name/value pairs, or no value
    // when the text is refused.
    auto attributes = StateChunk::readRootAttributes ("<D disc_0=\"/_x_a\" disc_1=\"b\"/>", 1);
    ASSERT_TRUE (attributes.has_value());
    ASSERT_EQ (attributes->size(), 2u);
    EXPECT_EQ ((*attributes)[1], std::make_pair (juce::String ("disc_1"), juce::String ("b")));
}

// The reader accepts only the subset of XML the writers produce. Anything else gives null from
// parseValue and no value from readRootAttributes.
TEST (StateChunkReader, RefusesWhatTheWritersNeverWrite)
{
    const std::pair<const char*, juce::String> cases[] = {
        { "nothing", "" },
        { "only blanks", "  \n" },
        { "text only", "hello" },
        { "deeper than allowed", "<A><B><C/></B></A>" },
        { "two roots", "<A/><B/>" },
        { "text after the root", "<A/>x" },
        { "unclosed", "<A><B/>" },
        { "another end tag", "<A></B>" },
        { "end tag without start", "</A>" },
        { "a comment", "<A><!-- c --></A>" },
        { "character data", "<A><![CDATA[x]]></A>" },
        { "a document type", "<!DOCTYPE A><A/>" },
        { "an instruction inside", "<A><?pi x?></A>" },
        { "a declaration not closed", "<?xml version=\"1.0\"<A/>" },
        { "an unknown entity", "<A x=\"&nbsp;\"/>" },
        { "an entity without its semicolon", "<A x=\"&amp\"/>" },
        { "an empty character reference", "<A x=\"&#;\"/>" },
        { "a hex reference without digits", "<A x=\"&#x;\"/>" },
        { "a reference to zero", "<A x=\"&#0;\"/>" },
        { "a reference beyond Unicode", "<A x=\"&#x110000;\"/>" },
        { "a reference to a surrogate", "<A x=\"&#xDC00;\"/>" },
        { "a reference too long", "<A x=\"&#00000065;\"/>" },
        { "letters in a decimal reference", "<A x=\"&#6a;\"/>" },
        { "an attribute without a value", "<A x/>" },
        { "an attribute without quotes", "<A x=1/>" },
        { "attributes without a blank between", "<A x=\"1\"y=\"2\"/>" },
        { "a quote not closed", "<A x=\"1/>" },
        { "a name starting with a digit", "<1A/>" },
        { "a tag without name", "< A/>" },
    };

    for (auto& [name, text] : cases)
    {
        // A depth of 2 allows a root and one child level, which is why the three-level case above
        // fails.
        EXPECT_EQ (StateChunk::parseValue (text, 2), nullptr) << name;
        EXPECT_FALSE (StateChunk::readRootAttributes (text, 2).has_value()) << name;
    }

    // Depth and size are the caller's.
    EXPECT_NE (StateChunk::parseValue ("<A><B><C/></B></A>", 3), nullptr);
    // The third argument is a size limit. One child passes it, but adding a second child exceeds
    // it.
    EXPECT_NE (StateChunk::parseValue ("<A a=\"1\" b=\"2\"><B/></A>", 2, 4), nullptr);
    EXPECT_EQ (StateChunk::parseValue ("<A a=\"1\" b=\"2\"><B/><C/></A>", 2, 4), nullptr);
}

// Chunk bytes must be well-formed UTF-8, or the whole chunk is refused and volumeDb stays 0.
TEST (StateChunkReader, ChunkBytesThatAreNotWholeUtf8AreRefused)
{
    testsupport::ReadyCatalogue catalogue;
    auto p = catalogue.makeProcessor();

    const char* const cases[] = {
        "<ALLSTATES velocity=\"-12\" searchstring=\"\xc3\"/>",          // a sequence cut short
        "<ALLSTATES velocity=\"-12\" searchstring=\"\xc0\xaf\"/>",      // an overlong form
        "<ALLSTATES velocity=\"-12\" searchstring=\"\xed\xa0\x80\"/>",  // a surrogate
        "<ALLSTATES velocity=\"-12\" searchstring=\"\xf4\x90\x80\x80\"/>", // beyond Unicode
        "<ALLSTATES velocity=\"-12\" searchstring=\"\xff\"/>",
    };

    for (auto* xml : cases)
    {
        // The chunk is written byte by byte with the length from strlen, so the malformed
        // sequences reach the reader unchanged.
        const auto n = (int) std::strlen (xml);
        juce::MemoryOutputStream out;
        out.writeInt ((int) StateChunk::magic);
        out.writeInt (n);
        out.write (xml, (size_t) n);
        out.writeByte (0);
        restore (*p, out.getMemoryBlock());
        EXPECT_EQ (p->volumeDb, 0.0) << xml;
    }

    // Whole UTF-8 outside the ASCII range is taken as it stands.
    const juce::String text (juce::CharPointer_UTF8 ("<ALLSTATES searchstring=\"caf\xc3\xa9 \xf0\x9f\xa5\x81\"/>"));
    restore (*p, chunkWith (StateChunk::magic, (juce::int32) text.getNumBytesAsUTF8(), text));
    EXPECT_EQ (p->searchString, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xf0\x9f\xa5\x81")));
}

// The number readers parse like the framework's conversions, but return the fallback for anything
// out of range or not finite.
TEST (StateChunkReader, NumbersAreReadLikeTheFrameworkReadsThemWithinTheirRange)
{
    struct IntCase { const char* text; int expected; };
    // Arguments are text, fallback -1 and the range -100 to INT_MAX. Leading blanks are skipped,
    // parsing stops at the first non-digit, and "7.9" gives 7. Empty or non-numeric text gives 0,
    // not the fallback. "-500" lies below -100, so the fallback comes back.
    const IntCase ints[] = {
        { "60", 60 }, { "  48", 48 }, { "-5", -5 }, { "12abc", 12 }, { "7.9", 7 }, { "", 0 }, { "x", 0 },
        { "2147483647", 2147483647 }, { "-500", -1 },
        // Beyond the integers: the fallback, never a wrapped value.
        { "2147483648", -1 }, { "-2147483648", -1 }, { "99999999999999999999", -1 },
    };

    for (auto& c : ints)
        EXPECT_EQ (StateChunk::readInt (c.text, -1, -100, std::numeric_limits<int>::max()), c.expected) << c.text;

    // 128 is past the upper bound of 127, so the fallback 60 is returned. The bound itself is
    // still allowed.
    EXPECT_EQ (StateChunk::readInt ("128", 60, 0, 127), 60);
    EXPECT_EQ (StateChunk::readInt ("127", 60, 0, 127), 127);

    struct DoubleCase { const char* text; double expected; };
    // Non-finite results and overflow such as 1e999 give the fallback 9, while empty text gives 0.
    // Twenty-digit text reads back to the exact double formatDouble wrote.
    const DoubleCase doubles[] = {
        { "0.5", 0.5 }, { "-6", -6.0 }, { "1e3", 1000.0 }, { "nan", 9.0 }, { "inf", 9.0 }, { "-inf", 9.0 },
        { "1e999", 9.0 }, { "", 0.0 }, { "0.10000000000000000555", 0.1 },
    };

    for (auto& c : doubles)
        EXPECT_EQ (StateChunk::readDouble (c.text, 9.0, -1.0e6, 1.0e6), c.expected) << c.text;

    // -0.5 lies below the lower bound 0, so the fallback 0 comes back.
    EXPECT_EQ (StateChunk::readDouble ("-0.5", 0.0, 0.0, 10.0), 0.0);

    // These inputs read as true: a leading 1, t or y, in either case and after blanks. "n", "0",
    // "false", empty text and " 2" read as false.
    for (auto* yes : { "1", "true", "T", " yes", "Y" })
        EXPECT_TRUE (StateChunk::readBool (yes)) << yes;

    for (auto* no : { "0", "", "false", "n", " 2" })
        EXPECT_FALSE (StateChunk::readBool (no)) << no;
}

// A file browser's openness tree 41 levels deep reads back under parseValue's default limits. One
// level more than opennessDepth is refused.
TEST (StateChunkReader, AFileTreesOpennessReadsBackWithTheDefaults)
{
    juce::XmlElement root ("OPEN");
    root.setAttribute ("id", "/");
    auto* level = &root;

    // Each level's id holds an ampersand and quotes, so escaping is checked at every depth.
    for (int depth = 0; depth < 40; ++depth)
    {
        level = level->createNewChildElement ("OPEN");
        level->setAttribute ("id", "folder " + juce::String (depth) + " & \"more\"");
    }

    root.createNewChildElement ("SELECTED")->setAttribute ("id", "/x");
    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine());

    auto parsed = StateChunk::parseValue (text);
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->isEquivalentTo (&root, false));

    // Nesting beyond any real library is refused before the framework sees it.
    juce::String deep;

    // opennessDepth + 1 nested elements, one past the allowed depth.
    for (int i = 0; i <= StateChunk::opennessDepth; ++i)
        deep << "<OPEN id=\"a\">";

    for (int i = 0; i <= StateChunk::opennessDepth; ++i)
        deep << "</OPEN>";

    EXPECT_EQ (StateChunk::parseValue (deep), nullptr);
}
