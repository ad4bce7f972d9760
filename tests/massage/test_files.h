#pragma once

// Helpers for tests on real files: a fresh folder per test, whole-file reads
// and writes, and running a step in a child process where a fault is made for
// real (a file-size limit, another user's rights).

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "massage/errors.h"

namespace testfiles {

inline constexpr std::size_t kMiB = std::size_t { 1 } << 20;
/// The passes read and massage a slice at a time: texts made to cross it.
inline constexpr std::size_t kSlice = kMiB;
/// What a destination held before a save that must leave it as it was.
inline const std::string kOldDestination = "the old destination\r\n";

/// A new folder under /tmp, removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder()
    {
        char name[] = "/tmp/vorl-test-XXXXXX";
        if (!::mkdtemp(name))
            throw std::runtime_error("cannot make a folder under /tmp");
        path_ = name;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        // A test may have taken away write access somewhere; give it back first.
        std::error_code ignored;
        const auto allowAll = [&](const std::filesystem::path& p) {
            std::filesystem::permissions(
                p, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        };
        allowAll(path_);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                allowAll(it->path());
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }
    /// The full path of name inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    /// The names in the folder, sorted: shows a temporary file left behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // A chunk at a time: a byte at a time took most of a large test's time
    // under ThreadSanitizer, which checks each access.
    std::string bytes;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline mode_t modeOf(const std::string& path)
{
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot stat " + path);
    return status.st_mode;
}

/// A sealed memfd holding bytes, as the program keeps a text: nobody can change
/// it. The caller owns the descriptor. Sealed as the program seals, against
/// future writes: F_SEAL_WRITE first waits for every page to be free of other
/// holds and gives up with EBUSY where one lasts, as it did now and then in a
/// loaded run under ThreadSanitizer.
inline int sealedMemfd(const std::string& bytes)
{
    const int fd = ::memfd_create("test text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (fd < 0 || done != bytes.size()
        || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot make a sealed memfd");
    }
    return fd;
}

/// Everything in a folder and below, names and bytes: what a failed step must
/// leave as it found it, with no temporary file added.
inline std::string snapshotOf(const TempFolder& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        std::string line = entry.path().lexically_relative(folder.path()).string() + ":";
        if (entry.symlink_status().type() == std::filesystem::file_type::regular)
            line += readFile(entry.path().string());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string shot;
    for (const auto& line : entries)
        shot += line + "\n";
    return shot;
}

/// Gives up root for the user nobody; does nothing for anyone else.
inline void becomeUnprivileged()
{
    if (::geteuid() != 0)
        return;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
        throw std::runtime_error("cannot become nobody");
}

/// How a step ended: "returned", or the type and message of what it threw.
struct Outcome {
    std::string type;
    std::string message;
    bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << o.type << ": \"" << o.message << '"';
}

inline Outcome returned()
{
    return { "returned", "" };
}

template <class E> Outcome threw(const std::string& message)
{
    return { typeid(E).name(), message };
}

inline Outcome outcomeOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const massage::Exception& e) {
        return { typeid(e).name(), e.what() };
    }
    return returned();
}

/// Runs step in a forked child, so that what it sets up for the fault (a
/// limit, another user id) ends with it, and gives back how it ended.
inline Outcome outcomeInChild(const std::function<void()>& step)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            const Outcome outcome = outcomeOf(step);
            report = outcome.type + '\n' + outcome.message;
        } catch (const std::exception& e) {
            report = std::string("unexpected\n") + e.what();
        }
        [[maybe_unused]] const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return { "child died", std::to_string(status) };
    const auto newline = report.find('\n');
    if (newline == std::string::npos)
        return { "no report", report };
    return { report.substr(0, newline), report.substr(newline + 1) };
}

} // namespace testfiles

/// Like EXPECT_THROW, and checks the exception's message exactly too.
#define EXPECT_THROW_MESSAGE(statement, ExceptionType, expectedMessage)                                                \
    EXPECT_THROW(                                                                                                      \
        {                                                                                                              \
            try {                                                                                                      \
                statement;                                                                                             \
            } catch (const ExceptionType& thrown) {                                                                    \
                EXPECT_EQ(std::string(thrown.what()), std::string(expectedMessage));                                   \
                throw;                                                                                                 \
            }                                                                                                          \
        },                                                                                                             \
        ExceptionType)
