#pragma once

#include <sys/stat.h>

#include <string>

namespace massage {

/// The file a save to a path replaces: the one its symbolic links lead to,
/// and whether it exists, with its status.
struct SaveTarget {
    std::string file;
    bool exists = false;
    struct stat old { };
};

/// Where a save to path goes. Fails with EFCreateError for path where it is
/// empty, names a folder, or leads through a loop of links or one whose
/// target is longer than any a file system gives.
SaveTarget saveTargetOf(const std::string& path);

} // namespace massage
