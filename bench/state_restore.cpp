// Times restoring the host state from chunks of about 1, 4 and 16 MB written by the plug-in
// itself from a state like a long-used instance's: open folders of the file browser, open
// folders per disc, a table layout, long row selections and filter selections. Documents held
// in values are escaped once more by the chunk, so the text is dense with entities. Beside each
// figure, in the same run, the floor: one pass over the chunk's bytes. A restore that takes
// linear time keeps the same ratio at every size.
//
// Usage: bench_state_restore [frameworkParser=1]
// With the argument 1 it also times the framework's XML parser on the 1 and 4 MB texts, for scale.

#include "bench/BenchSupport.h"
#include "core/PluginProcessor.h"
#include "core/StateChunk.h"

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
