#include "massage/files/save_target.h"

#include <climits>

#include "massage/errors.h"
#include "massage/files/path_parts.h"
#include "massage/system/system_calls.h"

namespace massage {

namespace {

constexpr std::size_t kLongestLinkTarget = std::size_t { 1 } << 20;

/// The whole target of the link at link; empty where it is no link. Fails
/// with EFCreateError for path, the name the user gave, where the target is
/// longer than any a file system gives.
std::string linkTarget(const std::string& link, const std::string& path)
{
    // A target that fills the buffer may have been cut short: ask again with
    // more room, up to a length no file system gives a link.
    for (std::size_t room = PATH_MAX; room <= kLongestLinkTarget; room *= 2) {
        std::string target(room, '\0');
        const ssize_t n = systemCalls().readlink(link.c_str(), target.data(), room);
        if (n <= 0)
            return {};
        if (static_cast<std::size_t>(n) < room) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
    }
    throw EFCreateError(path);
}

/// Follows symbolic links at the end of path, so that the file they lead to is
/// replaced rather than the link. A link to nowhere gives the path it names.
std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::string next = linkTarget(current, path);
        if (next.empty())
            return current;
        if (next.front() != '/')
            next = folderOf(current) + "/" + next;
        current = std::move(next);
    }
    throw EFCreateError(path); // a loop of links
}

} // namespace

SaveTarget saveTargetOf(const std::string& path)
{
    if (path.empty())
        throw EFCreateError(path);
    SaveTarget target;
    target.file = followLinks(path);
    target.exists = ::stat(target.file.c_str(), &target.old) == 0;
    if (target.exists && S_ISDIR(target.old.st_mode))
        throw EFCreateError(path);
    return target;
}

} // namespace massage
