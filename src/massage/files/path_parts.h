#pragma once

#include <string>

namespace massage {

/// The folder that holds the file at path: "." for a bare name, "/" at the top.
inline std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// The last part of path, the file's own name.
inline std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace massage
