#include "platform/FolderCollector.h"
#include "platform/XdgFolders.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform
{
    namespace
    {
        juce::String lowerExtensionOf (const juce::String& fileName)
        {
            auto dot = fileName.lastIndexOfChar ('.');
            return dot < 0 ? juce::String() : fileName.substring (dot).toLowerCase();
        }

        bool isPlainExtension (const juce::String& ext)
        {
            // ".wav" yes; ".tar.gz", ".mp*", "." no.
            return ext.length() > 1 && ! ext.substring (1).containsAnyOf (".*?");
        }

        std::string pathBytes (const juce::File& file)
        {
            return file.getFullPathName().toStdString();
        }

        juce::File fileOf (const std::string& path)
        {
            return juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str())));
        }

        std::string childPath (const std::string& folder, const char* name)
        {
            auto path = folder;

            if (path.empty() || path.back() != '/')
                path += '/';

            return path + name;
        }

        struct Walk
        {
            const FolderCollector& collector;
            const FolderCollector::FileFound& found;
            const FolderCollector::ShouldStop& shouldStop;

            std::set<std::pair<dev_t, ino_t>> walkedFolders;
            std::unordered_set<std::string> givenFiles;
            bool stopped = false;

            bool stopNow()
            {
                if (! stopped && shouldStop && shouldStop())
                    stopped = true;

                return stopped;
            }

            void give (const std::string& path, const juce::String& name)
            {
                if (collector.acceptsName (name) && givenFiles.insert (path).second)
                    found (fileOf (path));
            }

            void visit (const std::string& path, const juce::String& name, const struct stat& info)
            {
                if (S_ISREG (info.st_mode))
                    give (path, name);
                else if (S_ISDIR (info.st_mode) && ! FolderCollector::isTrashFolderName (name))
                    walkFolder (path, info);
            }

            void walkFolder (const std::string& path, const struct stat& info)
            {
                if (! walkedFolders.insert ({ info.st_dev, info.st_ino }).second)
                    return;

                struct Entry { std::string name; unsigned char type; };
                std::vector<Entry> entries;

                // Read the whole folder first, so only one descriptor is open at any depth.
                {
                    auto* dir = ::opendir (path.c_str());

                    if (dir == nullptr)
                        return;

                    while (auto* entry = ::readdir (dir))
                    {
                        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                            entries.push_back ({ entry->d_name, entry->d_type });
                    }

                    ::closedir (dir);
                }

                std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
                {
                    auto order = ::strcasecmp (a.name.c_str(), b.name.c_str());
                    return order != 0 ? order < 0 : a.name < b.name;
                });

                for (auto& entry : entries)
                {
                    if (stopNow())
                        return;

                    auto child = childPath (path, entry.name.c_str());
                    auto name = juce::String (juce::CharPointer_UTF8 (entry.name.c_str()));

                    // Regular files need no further look; folders, links and unknowns are stat'ed
                    // through any link, so a link to a folder is walked and a dangling one skipped.
                    if (entry.type == DT_REG)
                    {
                        give (child, name);
                        continue;
                    }

                    if (entry.type != DT_DIR && entry.type != DT_LNK && entry.type != DT_UNKNOWN)
                        continue;

                    struct stat childInfo {};

                    if (::stat (child.c_str(), &childInfo) == 0)
                        visit (child, name, childInfo);
                }
            }

            void start (const juce::Array<juce::File>& paths)
            {
                // The user's own trash counts as walked already, wherever it is met.
                struct stat trashInfo {};

                if (::stat (pathBytes (homeTrash()).c_str(), &trashInfo) == 0 && S_ISDIR (trashInfo.st_mode))
                    walkedFolders.insert ({ trashInfo.st_dev, trashInfo.st_ino });

                for (auto& given : paths)
                {
                    if (stopNow())
                        return;

                    auto path = pathBytes (given);
                    struct stat info {};

                    if (path.empty() || ::stat (path.c_str(), &info) != 0)
                        continue;

                    visit (path, given.getFileName(), info);
                }
            }
        };
    }

    FolderCollector FolderCollector::forWildcard (const juce::String& wildcard)
    {
        FolderCollector collector;

        for (auto item : juce::StringArray::fromTokens (wildcard, ";", {}))
        {
            item = item.trim();

            if (item.isEmpty())
                continue;

            if (item == "*" || item == "*.*")
                collector.everyFile = true;
            else if (item.startsWith ("*.") && isPlainExtension (item.substring (1)))
                collector.extensions.insert (item.substring (1).toLowerCase());
            else
                collector.otherPatterns.add (item);
        }

        return collector;
    }

    FolderCollector FolderCollector::forExtensions (const juce::StringArray& list)
    {
        FolderCollector collector;

        for (auto ext : list)
        {
            ext = ext.trim().trimCharactersAtStart ("*").trimCharactersAtStart (".");

            if (ext.isNotEmpty())
                collector.extensions.insert ("." + ext.toLowerCase());
        }

        return collector;
    }

    bool FolderCollector::acceptsName (const juce::String& fileName) const
    {
        if (fileName.isEmpty())
            return false;

        if (everyFile)
            return true;

        if (! extensions.empty() && extensions.count (lowerExtensionOf (fileName)) > 0)
            return true;

        for (auto& pattern : otherPatterns)
            if (fileName.matchesWildcard (pattern, true))
                return true;

        return false;
    }

    bool FolderCollector::accepts (const juce::File& file) const
    {
        return acceptsName (file.getFileName());
    }

    bool FolderCollector::matchesWildcard (const juce::File& file, const juce::String& wildcard)
    {
        return forWildcard (wildcard).accepts (file);
    }

    bool FolderCollector::isTrashFolderName (const juce::String& name)
    {
        if (name == ".Trash")
            return true;

        // ".Trash-1000": any user's trash on a removable or second disk.
        return name.startsWith (".Trash-") && name.length() > 7
               && name.substring (7).containsOnly ("0123456789");
    }

    bool FolderCollector::forEachFile (const juce::Array<juce::File>& paths, const FileFound& found,
                                       const ShouldStop& shouldStop) const
    {
        Walk walk { *this, found, shouldStop, {}, {} };
        walk.start (paths);
        return ! walk.stopped;
    }

    juce::Array<juce::File> FolderCollector::collect (const juce::Array<juce::File>& paths,
                                                      const ShouldStop& shouldStop) const
    {
        juce::Array<juce::File> files;
        forEachFile (paths, [&files] (const juce::File& file) { files.add (file); }, shouldStop);
        return files;
    }
}
