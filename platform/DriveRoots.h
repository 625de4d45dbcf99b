#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

namespace platform
{
    // The file browser's root buttons, in place of drive letters: "/", the home folder, and the
    // local disks mounted under /media/$USER, /run/media/$USER and /mnt (USB sticks, second
    // disks); not pseudo, network or optical file systems.
    struct DriveRoot
    {
        int index = 0;          // place among all candidates, skipped ones included: "Disc_<index>"
        juce::String caption;   // the path with one trailing "/": tooltip, and key of the root's state

        juce::File folder() const;
    };

    // Read from /proc/self/mountinfo now (the browser reads them once, when it is made).
    juce::Array<DriveRoot> driveRoots();

    // The same from a mountinfo text, a user name and a home folder path (empty: none).
    // Candidates in order: 0 "/", 1 the home folder, then the mount points under the three
    // folders in mount order (a disk plugged in later comes last). A mount point listed again
    // counts once, with its newest file system.
    juce::Array<DriveRoot> driveRootsFrom (const juce::String& mountInfo, const juce::String& user,
                                           const juce::String& home);

    // One line of a mountinfo text: where, what kind of file system, and its device
    // ("major:minor", as st_dev reads).
    struct Mount
    {
        juce::String mountPoint, type;
        unsigned int major = 0, minor = 0;
    };

    std::vector<Mount> mountsFrom (const juce::String& mountInfo);

    // /proc/self/mountinfo now; empty when it cannot be read.
    juce::String readMountInfo();

    // Kernel and pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...): nothing a user keeps
    // files in, and endless or live trees to a walk.
    bool isPseudoFileSystemType (const juce::String& type);

    // The button's short text: "/", "~", or the mount's last path element cut to at most
    // maxCharacters, or to the longest start for which `fits` holds (at least one character).
    juce::String driveLabel (const DriveRoot& root, int maxCharacters);
    juce::String driveLabel (const DriveRoot& root, const std::function<bool (const juce::String&)>& fits);
}
