/*
 * Walks folders for files whose names match a collector's rule. forWildcard and forExtensions
 * build the rule, and acceptsName applies it to a name. forEachFile runs a Walk, which reads each
 * folder whole, sorts it, gives matching regular files to the callback and descends into
 * subfolders, setting links aside until the real entries are done. Each folder and file is taken
 * once, by device and inode, and pseudo file systems and trash folders are skipped. Undecodable
 * names and unopenable folders go into WalkProblems when one is given; shouldStop is asked before
 * each entry.
 */
#include "platform/FolderCollector.h"
#include "platform/DriveRoots.h"
#include "platform/NameBytes.h"
#include "platform/XdgFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform
{
    namespace
    {
        juce::String lowerExtensionOf (const juce::String& fileName)
        {
            auto dot = fileName.lastIndexOfChar ('.');
            // "Take.WAV" gives ".wav", and "a.tar.gz" gives ".gz". A name without a dot gives an
            // empty string, which is never in the set, because every inserted extension has a dot
            // and at least one more character.
            return dot < 0 ? juce::String() : fileName.substring (dot).toLowerCase();
        }

        bool isPlainExtension (const juce::String& ext)
        {
            // ".wav" yes; ".tar.gz", ".mp*", "." no.
            return ext.length() > 1 && ! ext.substring (1).containsAnyOf (".*?");
        }

        std::string pathBytes (const juce::File& file)
        {
            // Paths travel as their UTF-8 bytes, the form the system calls take.
            return file.getFullPathName().toStdString();
        }

        juce::File fileOf (const std::string& path)
        {
            return juce::File (juce::String::fromUTF8 (path.data(), (int) path.size()));
        }

        std::string childPath (const std::string& folder, const char* name)
        {
            auto path = folder;

            // "/" stays as it is, so a child of the root is "/x" and not "//x".
            if (path.empty() || path.back() != '/')
                path += '/';

            return path + name;
        }

        std::string lastElementOf (const std::string& path)
        {
            auto slash = path.find_last_of ('/');
            return slash == std::string::npos ? path : path.substr (slash + 1);
        }

        // The mounts of pseudo file systems: by device (which bind mounts share) and by place.
        struct PseudoMounts
        {
            explicit PseudoMounts (const juce::String& mountInfo)
            {
                // Bind mounts share a device, so matching by st_dev also catches a pseudo tree
                // mounted again elsewhere, while the place catches the mount point itself.
                for (auto& mount : mountsFrom (mountInfo))
                {
                    if (! isPseudoFileSystemType (mount.type))
                        continue;

                    devices.insert (makedev (mount.major, mount.minor));
                    places.insert (mount.mountPoint.toStdString());
                }
            }

            bool holds (const std::string& path, const struct stat& info) const
            {
                return devices.count (info.st_dev) > 0 || places.count (path) > 0;
            }

            std::set<dev_t> devices;
            std::set<std::string> places;
        };

        struct Walk
        {
            const FolderCollector& collector;
            const FolderCollector::FileFound& found;
            const FolderCollector::ShouldStop& shouldStop;
            WalkProblems* problems;
            const PseudoMounts pseudo;

            // walkedFolders ends loops through links and skips repeated given paths. givenFiles
            // gives a file reached by two paths, through a hard or symbolic link, only once.
            std::set<std::pair<dev_t, ino_t>> walkedFolders, givenFiles;
            std::deque<std::string> links;   // met in the walk, followed once the real entries are done
            bool stopped = false;

            bool stopNow()
            {
                // Once stopped, the walk stays stopped and shouldStop is not asked again.
                if (! stopped && shouldStop && shouldStop())
                    stopped = true;

                return stopped;
            }

            void give (const std::string& path, const juce::String& name, const struct stat& info)
            {
                // The name is tested before the identity is recorded, so a link named "x.wav" to
                // "data.bin" is judged by its own name, and a rejected name does not use up the
                // file.
                if (collector.acceptsName (name) && givenFiles.insert ({ info.st_dev, info.st_ino }).second)
                    found (fileOf (path));
            }

            void giveRegular (const std::string& path, const juce::String& name)
            {
                struct stat info {};

                // Even a DT_REG entry is looked at, for its identity. An entry that vanished or
                // changed kind since the folder was read is skipped.
                if (collector.acceptsName (name) && ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode))
                    give (path, name, info);
            }

            void visit (const std::string& path, const juce::String& name, const struct stat& info)
            {
                // Devices, sockets and pipes are ignored, and trash folders are never entered.
                if (S_ISREG (info.st_mode))
                    give (path, name, info);
                else if (S_ISDIR (info.st_mode) && ! FolderCollector::isTrashFolderName (name))
                    walkFolder (path, info);
            }

            // A name that cannot be kept: noted when the walk would have taken it.
            void noteBadName (const std::string& path)
            {
                struct stat info {};

                // Without a problems record nothing is noted, and a path that cannot be looked at
                // is not noted either.
                if (problems == nullptr || ::stat (path.c_str(), &info) != 0)
                    return;

                const auto shownName = shownBytes (lastElementOf (path));
                // The walk's own rules decide whether the name would have been taken: a folder
                // unless it is a trash folder, a regular file when its name is accepted.
                const bool wanted = S_ISDIR (info.st_mode) ? ! FolderCollector::isTrashFolderName (shownName)
                                                           : S_ISREG (info.st_mode) && collector.acceptsName (shownName);

                if (wanted)
                    problems->badNames.addIfNotAlreadyThere (shownBytes (path));
            }

            void noteUnreadable (const std::string& path)
            {
                if (problems == nullptr)
                    return;

                // Every unreadable folder is counted, but only the first one's path is kept.
                if (problems->unreadableFolders++ == 0)
                    problems->firstUnreadable = shownBytes (path);
            }

            void walkFolder (const std::string& path, const struct stat& info)
            {
                // Checked before opening, so pseudo mounts are never read and a link back up the
                // tree ends here.
                if (pseudo.holds (path, info) || ! walkedFolders.insert ({ info.st_dev, info.st_ino }).second)
                    return;

                struct Entry { std::string name; unsigned char type; };
                std::vector<Entry> entries;

                // Read the whole folder first, so only one descriptor is open at any depth.
                {
                    auto* dir = ::opendir (path.c_str());

                    if (dir == nullptr)
                    {
                        // A folder that vanished, or turned out not to be a folder since it was
                        // seen, is no problem. Permission and other errors are counted.
                        if (errno != ENOENT && errno != ENOTDIR)
                            noteUnreadable (path);

                        return;
                    }

                    while (auto* entry = ::readdir (dir))
                    {
                        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                            entries.push_back ({ entry->d_name, entry->d_type });
                    }

                    ::closedir (dir);
                }

                // Case is ignored first, and ties fall back to byte order, so the order is total
                // and repeatable: "b", "a", "A" become "A", "a", "b".
                std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
                {
                    auto order = ::strcasecmp (a.name.c_str(), b.name.c_str());
                    return order != 0 ? order < 0 : a.name < b.name;
                });

                for (auto& entry : entries)
                {
                    // Asked before each entry, so a stop takes effect within one entry and the
                    // rest of the folder is dropped.
                    if (stopNow())
                        return;

                    auto child = childPath (path, entry.name.c_str());

                    // The entry is neither given nor walked.
                    if (! isValidUtf8 (entry.name))
                    {
                        noteBadName (child);
                        continue;
                    }

                    auto name = juce::String::fromUTF8 (entry.name.data(), (int) entry.name.size());

                    // Regular files need no look at the folder entry; folders and unknowns are
                    // looked at without following a link, and links wait for the end.
                    if (entry.type == DT_REG)
                    {
                        giveRegular (child, name);
                        continue;
                    }

                    if (entry.type == DT_LNK)
                    {
                        links.push_back (child);
                        continue;
                    }

                    // Other kinds are skipped without a system call. DT_UNKNOWN, from file systems
                    // that leave the type unfilled, gets an lstat.
                    if (entry.type != DT_DIR && entry.type != DT_UNKNOWN)
                        continue;

                    struct stat childInfo {};

                    // An entry that vanished since the read is skipped silently.
                    if (::lstat (child.c_str(), &childInfo) != 0)
                        continue;

                    if (S_ISLNK (childInfo.st_mode))
                        links.push_back (child);
                    else
                        visit (child, name, childInfo);
                }
            }

            // A link is walked where it leads, under its own path, unless that folder or file
            // was met already; a dangling one is skipped.
            void followLinks()
            {
                // Links met while following links are queued in turn; the walked sets keep a cycle
                // from running for ever.
                while (! links.empty() && ! stopNow())
                {
                    auto path = links.front();
                    links.pop_front();

                    struct stat info {};

                    // stat follows the link, so a dangling one fails and is dropped. The link's
                    // own path is kept, so files below it are given under that path.
                    if (::stat (path.c_str(), &info) == 0)
                    {
                        auto name = lastElementOf (path);
                        visit (path, juce::String::fromUTF8 (name.data(), (int) name.size()), info);
                    }
                }
            }

            void start (const juce::Array<juce::File>& paths)
            {
                // The user's own trash counts as walked already, wherever it is met.
                struct stat trashInfo {};

                // Without a trash folder there is nothing to exclude.
                if (::stat (pathBytes (homeTrash()).c_str(), &trashInfo) == 0 && S_ISDIR (trashInfo.st_mode))
                    walkedFolders.insert ({ trashInfo.st_dev, trashInfo.st_ino });

                for (auto& given : paths)
                {
                    if (stopNow())
                        return;

                    auto path = pathBytes (given);
                    struct stat info {};

                    // A given path that does not exist is skipped silently.
                    if (path.empty() || ::lstat (path.c_str(), &info) != 0)
                        continue;

                    if (! isValidUtf8 (path))
                        noteBadName (path);
                    else if (S_ISLNK (info.st_mode))
                        links.push_back (path);
                    else
                        visit (path, given.getFileName(), info);
                }

                // Links from all the given paths wait until every given path has been walked, so
                // real places are met first and a link into them adds nothing.
                followLinks();
            }
        };
    }

    FolderCollector FolderCollector::forWildcard (const juce::String& wildcard)
    {
        FolderCollector collector;

        // "*.wav; *.AIF;*" splits into three items. "*" or "*.*" accepts every file, and "*.wav"
        // goes to the set in lower case. Anything else, such as "*.tar.gz" or "take?.wav", stays a
        // pattern.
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
            // " *.WAV" and "wav" both give ".wav", while an empty item or a lone "*" is dropped.
            ext = ext.trim().trimCharactersAtStart ("*").trimCharactersAtStart (".");

            if (ext.isNotEmpty())
                collector.extensions.insert ("." + ext.toLowerCase());
        }

        return collector;
    }

    bool FolderCollector::acceptsName (const juce::String& fileName) const
    {
        // An empty name is refused even when every file is accepted.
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
        // An exact, case-sensitive match.
        if (name == ".Trash")
            return true;

        // ".Trash-1000": any user's trash on a removable or second disk.
        return name.startsWith (".Trash-") && name.length() > 7
               && name.substring (7).containsOnly ("0123456789");
    }

    bool FolderCollector::forEachFile (const juce::Array<juce::File>& paths, const FileFound& found,
                                       const ShouldStop& shouldStop, WalkProblems* problems) const
    {
        // The mount table is read once per walk unless withMountInfo supplied one.
        Walk walk { *this, found, shouldStop, problems, PseudoMounts (hasOwnMountInfo ? mountInfo : readMountInfo()), {}, {}, {}, false };
        walk.start (paths);
        // True when the walk ran to its end, and false when shouldStop ended it.
        return ! walk.stopped;
    }

    juce::Array<juce::File> FolderCollector::collect (const juce::Array<juce::File>& paths,
                                                      const ShouldStop& shouldStop, WalkProblems* problems) const
    {
        juce::Array<juce::File> files;
        // The files found before a stop are still returned.
        forEachFile (paths, [&files] (const juce::File& file) { files.add (file); }, shouldStop, problems);
        return files;
    }

    FolderCollector FolderCollector::withMountInfo (const juce::String& text) const
    {
        // A copy: the collector it was made from keeps reading the live table.
        auto collector = *this;
        collector.hasOwnMountInfo = true;
        collector.mountInfo = text;
        return collector;
    }
}
