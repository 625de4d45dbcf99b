/*
 * Turns what a walk for new files found into what the user sees. noticeFor gathers bad names and
 * unreadable folders into one notice. withoutCatalogued drops found paths that resolve to the real
 * path of a catalogued file; it resolves only found paths that could match, and each catalogued
 * path at most once. offerNewFiles then fills the processor's newFiles for the dialog or for an
 * add job.
 */
#include "core/WalkResults.h"
#include "core/AddFilesThread.h"
#include "core/PluginProcessor.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace WalkResults
{
    namespace
    {
        // More bad names than this are summed up as a count and the first one.
        constexpr int namedLimit = 5;
        // Column of each catalogue row that holds the full path.
        constexpr int fullPathEntry = 2;

        juce::String nameOf (const juce::String& path) { return path.fromLastOccurrenceOf ("/", false, false); }

        std::string lastElementOf (const std::string& path)
        {
            auto slash = path.find_last_of ('/');
            return slash == std::string::npos ? path : path.substr (slash + 1);
        }

        bool isLink (const std::string& path)
        {
            struct stat info {};
            // lstat, not stat: the path itself is examined rather than its target, so only a link
            // reports true.
            return ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode);
        }

        std::string realPathOf (const std::string& path)
        {
            char resolved[PATH_MAX];
            // A failed resolution (missing file, broken link, no permission) gives an empty
            // string.
            return ::realpath (path.c_str(), resolved) != nullptr ? std::string (resolved) : std::string();
        }
    }

    Notice noticeFor (const platform::WalkProblems& problems)
    {
        Notice notice;
        const auto& bad = problems.badNames;

        if (! bad.isEmpty())
        {
            // With 7 bad names the title reads "7 names are not valid UTF-8 and cannot be added"
            // and only the first is named; with 2, both are listed, one per line, under "These
            // names are".
            if (bad.size() > namedLimit)
            {
                notice.title = juce::String (bad.size()) + " names are not valid UTF-8 and cannot be added";
                notice.message = "The first: " + nameOf (bad[0]);
            }
            else
            {
                notice.title = juce::String (bad.size() == 1 ? "This name is" : "These names are") + " not valid UTF-8 and cannot be added:";

                for (auto& path : bad)
                    notice.message << (notice.message.isEmpty() ? "" : "\n") << nameOf (path);
            }
        }

        if (problems.unreadableFolders > 0)
        {
            const auto count = problems.unreadableFolders;
            auto title = count == 1 ? juce::String ("This folder could not be read:")
                                    : juce::String (count) + " folders could not be read, the first:";
            auto text = title + "\n" + problems.firstUnreadable;

            // Without a bad-name notice the folder problem takes the title; otherwise it follows
            // as its own paragraph after a blank line, heading included.
            if (notice.title.isEmpty())
            {
                notice.title = title;
                notice.message = problems.firstUnreadable;
            }
            else
            {
                notice.message << "\n\n" << text;
            }
        }

        return notice;
    }

    juce::StringArray cataloguedPathsOf (const TextRows& catalogueRows)
    {
        juce::StringArray paths;
        paths.ensureStorageAllocated (catalogueRows.size());

        for (auto* row : catalogueRows)
            paths.add ((*row)[fullPathEntry]);

        return paths;
    }

    juce::StringArray withoutCatalogued (const juce::StringArray& found, const TextRows& catalogueRows)
    {
        return withoutCatalogued (found, cataloguedPathsOf (catalogueRows));
    }

    juce::StringArray withoutCatalogued (const juce::StringArray& found, const juce::StringArray& cataloguedPaths)
    {
        std::unordered_set<std::string> catalogued;
        std::unordered_map<std::string, std::vector<std::string>> cataloguedByName;

        for (auto& text : cataloguedPaths)
        {
            auto path = text.toStdString();

            // Empty paths are skipped, and a repeated path is counted once, so it is resolved at
            // most once.
            if (! path.empty() && catalogued.insert (path).second)
                cataloguedByName[lastElementOf (path)].push_back (path);
        }

        // Two paths to one file end in the same name unless the file itself is reached through a
        // link, so only catalogued paths with one of the two names are resolved, each once.
        std::unordered_map<std::string, std::string> realOfCatalogued;
        auto isCataloguedAs = [&] (const std::string& real, const std::string& name)
        {
            auto same = cataloguedByName.find (name);

            if (same == cataloguedByName.end())
                return false;

            for (auto& path : same->second)
            {
                auto known = realOfCatalogued.find (path);

                if (known == realOfCatalogued.end())
                    known = realOfCatalogued.emplace (path, realPathOf (path)).first;

                if (known->second == real)
                    return true;
            }

            return false;
        };

        juce::StringArray kept;

        for (auto& text : found)
        {
            auto path = text.toStdString();

            // Resolved only where it can matter: a name the catalogue holds, or a link itself.
            if (catalogued.count (path) == 0 && (cataloguedByName.count (lastElementOf (path)) > 0 || isLink (path)))
            {
                auto real = realPathOf (path);

                // Three matches drop a path. Its real path may itself be catalogued. A catalogued
                // path of the same name may resolve to it: found /a/x.wav, catalogued link
                // /b/x.wav. Or a catalogued path named like the target may: found link /a/y.wav to
                // /c/x.wav, catalogued link /d/x.wav to /c/x.wav. An unresolvable path is kept.
                if (! real.empty() && (catalogued.count (real) > 0 || isCataloguedAs (real, lastElementOf (path))
                                        || isCataloguedAs (real, lastElementOf (real))))
                    continue;
            }

            kept.add (text);
        }

        return kept;
    }

    void offerNewFiles (SablecordAudioProcessor* p, const juce::StringArray& paths, const Notice& notice,
                        bool windowStillOpen)
    {
        // Emptied first, so a list from an earlier walk never mixes in.
        p->newFiles.clear();

        auto tell = [p, notice, windowStillOpen]
        {
            if (! notice.isEmpty() && windowStillOpen)
                p->showMessage (notice.title, notice.message, "Ok");
        };

        const bool dialog = p->newFilesDialog == "1";

        // With the dialog wanted but the window gone, nothing is offered and newFiles stays empty.
        if (paths.isEmpty() || (dialog && ! windowStillOpen))
        {
            tell();
            return;
        }

        p->newFiles.ensureStorageAllocated (paths.size());

        // Each entry of newFiles is a one-element array holding its path.
        for (auto& path : paths)
            p->newFiles.add (new juce::StringArray (path));

        if (dialog)
        {
            p->openNewFilesDialog ("Adding new files");
            tell();
            return;
        }

        // The notice goes to the job, whose report replaces tell; reports is false once the window
        // has closed, so the add runs quietly.
        auto job = std::make_unique<AddFilesThread> (p);
        job->notice = { notice.title, notice.message };
        job->reports = windowStillOpen;

        // The job reads newFiles until it has ended; its report comes from the job itself.
        myThreadWithProgressBar::start (std::move (job), [p] (AddFilesThread&, bool) { p->newFiles.clear(); });
    }
}
