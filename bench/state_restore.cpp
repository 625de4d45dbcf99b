// Times restoring the host state from chunks of about 1, 4 and 16 MB written by the plug-in
// itself from a state like a long-used instance's: open folders of the file browser, open
// folders per disc, a table layout, long row selections and filter selections. Documents held
// in values are escaped once more by the chunk, so the text is dense with entities. Beside each
// figure, in the same run, the floor: one pass over the chunk's bytes. A restore that takes
// linear time keeps the same ratio at every size.
//
// Then large and hostile values, each at a size and four times that size, beside its own floor:
// a selection of a million ids (restore and the main panel's split of the stored text), a table
// layout holding a million entities (restore and the layout the header is given), a comment of
// one word of 1 MB shown in the attribute panel's comments editor (floor: measuring its glyphs
// once), and an extension set of 200,000 extensions (clean-up of the typed list and the audio
// wildcard; then, for scale, the framework's file filter the browser builds from it).
//
// Usage: bench_state_restore [frameworkParser=1]
// With the argument 1 it also times the framework's XML parser on the 1 and 4 MB texts, for scale.

#include "bench/BenchSupport.h"
#include "core/PluginProcessor.h"
#include "core/StateChunk.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/PropertyLines.h"
#include "mainwindow/TableLayout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    // Folder names with blanks, quotes, ampersands and letters outside ASCII, as users name them.
    juce::String folderName (int i)
    {
        static const char* const stems[] = { "Drums & Perc", "Vocals \"dry\"", "Synth <Pads>", "Caf\xc3\xa9 Loops",
                                             "Kicks 'n' Snares", "\xd0\x91\xd0\xb0\xd1\x81", "FX_1", "Field Recordings" };
        return juce::String (juce::CharPointer_UTF8 (stems[i % 8])) + " " + juce::String (i);
    }

    // A file tree's openness: nested OPEN elements, a few levels deep, as a one-line document.
    juce::String opennessDocument (int folders, int seed)
    {
        juce::XmlElement root ("OPEN");
        root.setAttribute ("id", "/");
        auto* level = &root;

        for (int i = 0; i < folders; ++i)
        {
            auto* open = (i % 6 == 0 ? &root : level)->createNewChildElement ("OPEN");
            open->setAttribute ("id", folderName (seed + i));
            level = i % 3 == 2 ? &root : open;
        }

        root.createNewChildElement ("SELECTED")->setAttribute ("id", folderName (seed));
        return root.toString (juce::XmlElement::TextFormat().singleLine());
    }

    void fillState (SablecordAudioProcessor& p, int scale)
    {
        const juce::ScopedLock sl (p.stateLock);

        juce::XmlElement table ("TABLELAYOUT");
        table.setAttribute ("sortedCol", 3);
        table.setAttribute ("sortForwards", 1);

        for (int c = 1; c <= 40; ++c)
        {
            auto* column = table.createNewChildElement ("COLUMN");
            column->setAttribute ("id", c);
            column->setAttribute ("visible", 1);
            column->setAttribute ("width", 80 + c);
        }

        p.tableHeaderState = table.toString (juce::XmlElement::TextFormat().singleLine());

        juce::StringArray rows;

        for (int i = 0; i < scale * 4; ++i)
            rows.add (juce::String (1000 + i * 7));

        p.selectedRowIds = rows.joinIntoString (",");
        p.fileBrowserOpenness = opennessDocument (scale, 0);
        p.propertyPanelOpenness = opennessDocument (scale / 4, 7);
        p.searchString = folderName (3);

        p.discStates.clear();

        for (int d = 0; d < 8; ++d)
            p.discStates.add (new juce::StringArray ("/media/disc" + juce::String (d) + "/", opennessDocument (scale, d * 31)));

        p.toggleButtonsState = std::make_unique<juce::XmlElement> ("TOGGLEBTNSSTATE");

        for (int g = 0; g < 20; ++g)
        {
            auto* group = p.toggleButtonsState->createNewChildElement ("att_Group" + juce::String::charToString ((juce::juce_wchar) ('A' + g)));

            for (int v = 0; v < 40; ++v)
                group->setAttribute (SablecordAudioProcessor::filterSelectionKey (folderName (g * 40 + v)), folderName (g * 40 + v));
        }
    }

    juce::MemoryBlock chunkOfAbout (SablecordAudioProcessor& p, size_t bytes)
    {
        juce::MemoryBlock chunk;
        int scale = 200;

        // Most of the text grows with the scale; two corrections come close enough.
        for (int pass = 0; pass < 3; ++pass)
        {
            fillState (p, scale);
            p.getStateInformation (chunk);
            scale = std::max (1, (int) (scale * (double) bytes / (double) chunk.getSize()));
        }

        return chunk;
    }

    // One pass over the bytes: the least any reader of them must do.
    unsigned onePass (const unsigned char* bytes, size_t size)
    {
        unsigned sum = 0;

        for (size_t i = 0; i < size; ++i)
            sum = sum * 31u + bytes[i];

        return sum;
    }

    double best (int runs, const std::function<void()>& work)
    {
        double fastest = 1.0e9;

        for (int r = 0; r < runs; ++r)
        {
            const auto start = Clock::now();
            work();
            fastest = std::min (fastest, secondsSince (start));
        }

        return fastest;
    }

    juce::MemoryBlock chunkWithValue (const char* name, const juce::String& value)
    {
        juce::XmlElement state ("ALLSTATES");
        state.setAttribute (name, value);
        return StateChunk::wrap (state);
    }

    void report (const char* what, double seconds, double floor)
    {
        std::printf ("  %-44s %9.2f ms   floor %8.2f ms   ratio %5.1f\n", what, seconds * 1000.0, floor * 1000.0, seconds / floor);
        std::fflush (stdout);
    }

    double bytePass (const juce::MemoryBlock& block, int runs)
    {
        volatile unsigned sink = 0;
        return best (runs, [&] { sink = onePass (static_cast<const unsigned char*> (block.getData()), block.getSize()); });
    }

    void largeValues()
    {
        std::printf ("large values, each at 1x and 4x its size:\n");

        for (const int times : { 1, 4 })
        {
            // Selected ids, as the main panel stores them.
            juce::MemoryOutputStream ids;

            for (int id = 1; id <= 1000000 * times; ++id)
                ids << id << ",";

            SablecordAudioProcessor p;
            const auto chunk = chunkWithValue ("selectedrow", ids.toString());
            const auto restore = best (3, [&]
            {
                p.setStateInformation (chunk.getData(), (int) chunk.getSize());
                juce::String stored, rest;
                {
                    const juce::ScopedLock sl (p.stateLock);
                    stored = p.selectedRowIds;
                }
                TableDemoComponent::storedIds (stored, rest);
            });

            report ((juce::String (times) + ",000,000 selected ids").toRawUTF8(), restore, bytePass (chunk, 12));
        }

        for (const int times : { 1, 4 })
        {
            // A layout with one value of a million entities; the header gets the rest of it.
            juce::MemoryOutputStream layout;
            layout << "<TABLELAYOUT sortedCol=\"2\" sortForwards=\"1\" note=\"";

            for (int i = 0; i < 1000000 * times; ++i)
                layout << "&amp;";

            layout << "\">";

            for (int c = 1; c <= 12; ++c)
                layout << "<COLUMN id=\"" << c << "\" visible=\"1\" width=\"" << 60 + c << "\"/>";

            layout << "</TABLELAYOUT>";

            SablecordAudioProcessor p;
            juce::TableHeaderComponent header;

            for (int c = 1; c <= 12; ++c)
                header.addColumn ("Column " + juce::String (c), c, 100, 50, 500);

            const auto chunk = chunkWithValue ("table", layout.toString());
            const auto restore = best (3, [&]
            {
                p.setStateInformation (chunk.getData(), (int) chunk.getSize());
                juce::String stored;
                {
                    const juce::ScopedLock sl (p.stateLock);
                    stored = p.tableHeaderState;
                }

                if (const auto cleaned = TableLayout::cleaned (stored, 50, 500))
                    header.restoreFromString (*cleaned);
            });

            if (header.getColumnWidth (12) != 72)
                std::fprintf (stderr, "the layout was not restored\n");

            report ((juce::String (times) + ",000,000 entities in the table layout").toRawUTF8(), restore, bytePass (chunk, 12));
        }

        for (const int times : { 1, 4 })
        {
            // One word of 1 MB: the comments editor lays it out over its lines and paints.
            const auto word = juce::String::repeatedString ("0123456789abcdef", 65536 * times);
            juce::Image image (juce::Image::ARGB, 220, 300, true);

            const auto shown = best (3, [&]
            {
                juce::TextEditor editor;
                juce::Label caption;
                PropertyLines::styleComments (editor, caption, word);
                editor.setSize (220, 300);
                juce::Graphics g (image);
                editor.paintEntireComponent (g, false);
            });

            juce::TextEditor plain;
            juce::Label plainCaption;
            PropertyLines::styleComments (plain, plainCaption, {});
            const auto font = plain.getFont();
            const auto floor = best (3, [&]
            {
                juce::GlyphArrangement glyphs;
                glyphs.addLineOfText (font, word, 0.0f, 0.0f);
            });

            report ((juce::String (times) + " MB comment without blanks, shown").toRawUTF8(), shown, floor);
        }

        for (const int times : { 1, 4 })
        {
            // A pasted list of extensions, its set's wildcard and the browser's filter of it.
            juce::MemoryOutputStream typed;

            for (int i = 0; i < 200000 * times; ++i)
                typed << "x" << i << (i % 3 == 0 ? ",, " : ",");

            const auto text = typed.toString();
            TextRows sets;
            juce::String wildcard;
            const auto built = best (3, [&]
            {
                sets.clear();
                const juce::String set[] = { "2", "Many", SablecordAudioProcessor::normaliseExtensionList (text), "user", "1" };
                sets.add (new juce::StringArray (set, 5));
                wildcard = SablecordAudioProcessor::wildcardOf (sets, true);
            });

            const auto filtered = best (3, [&] { juce::WildcardFileFilter filter (wildcard, "*", "audio filter"); });

            juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
            const auto floor = bytePass (bytes, 12);
            report ((juce::String (times * 200) + ",000 extensions: list and wildcard").toRawUTF8(), built, floor);
            report ("  then the file browser's filter of it", filtered, floor);
        }
    }
}

int main (int argc, char** argv)
{
    const bool frameworkToo = argc > 1 && std::atoi (argv[1]) == 1;

    auto home = bench::scratchFolder ("lark-bench-state-");

    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        SablecordAudioProcessor writer, restored;

        std::printf ("state_restore: restoring chunks written by the plug-in (open folders, disc states,\n"
                     "table layout, selections), best of several runs\n");

        for (const int megabytes : { 1, 4, 16 })
        {
            const auto chunk = chunkOfAbout (writer, (size_t) megabytes << 20);
            const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
            const auto size = chunk.getSize();
            const int runs = megabytes >= 16 ? 3 : 5;
            size_t entities = 0;

            for (size_t i = 0; i < size; ++i)
                entities += bytes[i] == '&' ? 1 : 0;

            const auto restore = best (runs, [&] { restored.setStateInformation (chunk.getData(), (int) size); });

            volatile unsigned sink = 0;
            const auto floor = best (runs * 4, [&] { sink = onePass (bytes, size); });

            std::printf ("%5.1f MB (%zu entities): restore %8.2f ms   floor %6.2f ms   ratio %.1f\n",
                         (double) size / (1 << 20), entities, restore * 1000.0, floor * 1000.0, restore / floor);
            std::fflush (stdout);

            if (frameworkToo && megabytes <= 4)
            {
                const auto text = juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) size - 9);
                const auto parse = best (1, [&] { juce::XmlDocument (text).getDocumentElement(); });
                std::printf ("      the framework's parser on the same text: %.2f s\n", parse);
            }
        }

        // The worst text for the framework's parser: one value made only of "&amp;".
        for (const int megabytes : { 4, 16 })
        {
            juce::MemoryOutputStream xml;
            xml << "<ALLSTATES searchstring=\"";

            for (size_t i = 0; i < ((size_t) megabytes << 20) / 5; ++i)
                xml << "&amp;";

            xml << "\"/>";
            juce::MemoryOutputStream chunk;
            chunk.writeInt ((int) StateChunk::magic);
            chunk.writeInt ((int) xml.getDataSize());
            chunk.write (xml.getData(), xml.getDataSize());
            chunk.writeByte (0);

            const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
            const auto size = chunk.getDataSize();
            const auto restore = best (3, [&] { restored.setStateInformation (chunk.getData(), (int) size); });
            volatile unsigned sink = 0;
            const auto floor = best (12, [&] { sink = onePass (bytes, size); });

            std::printf ("%5.1f MB of &amp; in one value: restore %8.2f ms   floor %6.2f ms   ratio %.1f\n",
                         (double) size / (1 << 20), restore * 1000.0, floor * 1000.0, restore / floor);
        }

        largeValues();

        // A realistic restore gives back the written state.
        const auto last = chunkOfAbout (writer, 1 << 20);
        restored.setStateInformation (last.getData(), (int) last.getSize());
        juce::MemoryBlock again;
        restored.getStateInformation (again);
        juce::MemoryBlock original;
        writer.getStateInformation (original);

        if (again != original)
        {
            std::fprintf (stderr, "the restored state differs from the written one\n");
            return 1;
        }
    }

    home.deleteRecursively();
    return 0;
}
