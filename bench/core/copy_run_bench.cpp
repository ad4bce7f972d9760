// Times the core's copy run, file to file, against `cp SRC DST && sync` and
// `tr -d a <SRC | tr n X >DST && sync` of the same file, run in turns, each in
// a child process, so that every run of the core has its own yardstick run
// beside it under the same load. Sources are generated once under
// /tmp/core-bench/: 64 MiB, 1 GiB and 4 GiB of ~40-byte lines, and the same
// sizes as one single line. While a child runs, its memory is sampled every few
// milliseconds from /proc: resident anonymous and file memory plus every byte
// of its memfds, touched or not. Once for each source, a second run in the
// same two lists, as a window makes it, gives the peak of a second run.
//   copy_run_bench [ITERATIONS] [NAME-FILTER]

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "massage/passes/copy_run.h"
#include "massage/text/line_list.h"

namespace {

const std::string kFolder = "/tmp/core-bench";

struct Source {
    std::string name;
    std::size_t bytes;
    std::size_t lineLength; // about; the line ends are LF
};

std::string sourcePath(const Source& s)
{
    return kFolder + "/source-" + s.name;
}

std::string destinationPath()
{
    return kFolder + "/destination";
}

/// Writes the source once; a later run reuses it when its size is right.
void generate(const Source& s)
{
    struct stat status { };
    if (::stat(sourcePath(s).c_str(), &status) == 0 && static_cast<std::size_t>(status.st_size) == s.bytes)
        return;
    ::mkdir(kFolder.c_str(), 0755);
    std::FILE* out = std::fopen(sourcePath(s).c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + sourcePath(s));
    // Plain text with its share of "a" and "n": letters, spaces, some capitals.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz    aaennnoiA,.N";
    std::uint64_t random = 0x9e3779b97f4a7c15u;
    std::vector<char> block;
    block.reserve(1 << 20);
    std::size_t written = 0;
    std::size_t lineLeft = s.lineLength;
    while (written < s.bytes) {
        block.clear();
        while (block.size() < (1 << 20) && written + block.size() < s.bytes) {
            random = random * 6364136223846793005u + 1442695040888963407u;
            if (lineLeft == 0 || written + block.size() + 1 == s.bytes) {
                block.push_back('\n');
                // Lines of 3/4 to 5/4 of the length asked for.
                lineLeft = s.lineLength * 3 / 4 + (random >> 33) % (s.lineLength / 2 + 1);
            } else {
                block.push_back(kLetters[(random >> 40) % (sizeof kLetters - 1)]);
                --lineLeft;
            }
        }
        written += std::fwrite(block.data(), 1, block.size(), out);
    }
    if (std::fclose(out) != 0)
        throw std::runtime_error("cannot write " + sourcePath(s));
}

/// A field of /proc/PID/status in bytes, 0 where missing.
std::size_t statusBytes(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stoull(line.substr(std::strlen(field))) * 1024;
    return 0;
}

/// The bytes of the memfds the process holds open.
std::size_t memfdBytes(pid_t pid)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::size_t bytes = 0;
    if (DIR* dir = ::opendir(fds.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string path = fds + "/" + entry->d_name;
            char target[256] = {};
            if (::readlink(path.c_str(), target, sizeof target - 1) <= 0 || std::strncmp(target, "/memfd:", 7) != 0)
                continue;
            struct stat status { };
            if (::stat(path.c_str(), &status) == 0)
                bytes += static_cast<std::size_t>(status.st_size);
        }
        ::closedir(dir);
    }
    return bytes;
}

struct Measure {
    double seconds = 0;
    double peakBytes = 0; // resident anonymous and file memory plus memfd bytes
    double peakAnonymous = 0;
};

/// Runs work in a child process, sampling its memory until it ends.
Measure measureInChild(const std::function<void()>& work)
{
    ::unlink(destinationPath().c_str());
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    Measure m;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        const double anonymous = static_cast<double>(statusBytes(pid, "RssAnon:"));
        const double total = anonymous + static_cast<double>(statusBytes(pid, "RssFile:") + memfdBytes(pid));
        m.peakAnonymous = std::max(m.peakAnonymous, anonymous);
        m.peakBytes = std::max(m.peakBytes, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the copy failed");
    return m;
}

void shell(const std::string& command, const Source& s)
{
    ::execl("/bin/sh", "sh", "-c", command.c_str(), "sh", sourcePath(s).c_str(), destinationPath().c_str(),
        static_cast<char*>(nullptr));
    throw std::runtime_error("cannot run sh");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string filter = argc > 2 ? argv[2] : "";
    const std::vector<Source> sources = {
        { "64MiB-40B-lines", std::size_t { 64 } << 20, 40 },
        { "1GiB-40B-lines", std::size_t { 1 } << 30, 40 },
        { "64MiB-one-line", std::size_t { 64 } << 20, std::size_t { 64 } << 20 },
        { "1GiB-one-line", std::size_t { 1 } << 30, std::size_t { 1 } << 30 },
        { "4GiB-40B-lines", std::size_t { 4 } << 30, 40 },
        { "4GiB-one-line", std::size_t { 4 } << 30, std::size_t { 4 } << 30 },
    };
    std::map<std::string, double> secondsPerByte;
    std::printf("%-16s %8s %8s %8s %7s %7s %8s %8s %9s %9s %8s\n", "source", "run s", "cp s", "tr s", "run/cp",
        "run/tr", "min r/cp", "max r/cp", "peak/src", "anon MiB", "2nd/src");
    for (const Source& s : sources) {
        if (s.name.find(filter) == std::string::npos)
            continue;
        generate(s);
        std::vector<double> run, cp, tr, runPerCp, runPerTr;
        Measure worst;
        for (int i = 0; i < iterations; ++i) {
            // cp + sync and the run take turns at going first: memory left
            // idle costs the first more on this kind of machine.
            const auto copy = [&] { return measureInChild([&] { shell("cp -- \"$1\" \"$2\" && sync", s); }); };
            const auto ours = [&] {
                return measureInChild([&] { massage::copyFile(sourcePath(s), destinationPath()); });
            };
            Measure c;
            Measure r;
            if (i % 2 == 0) {
                c = copy();
                r = ours();
            } else {
                r = ours();
                c = copy();
            }
            const Measure t = measureInChild([&] { shell("tr -d a <\"$1\" | tr n X >\"$2\" && sync", s); });
            run.push_back(r.seconds);
            cp.push_back(c.seconds);
            tr.push_back(t.seconds);
            runPerCp.push_back(r.seconds / c.seconds);
            runPerTr.push_back(r.seconds / t.seconds);
            worst.peakBytes = std::max(worst.peakBytes, r.peakBytes);
            worst.peakAnonymous = std::max(worst.peakAnonymous, r.peakAnonymous);
        }
        const Measure second = measureInChild([&] {
            massage::LineList source;
            massage::LineList destination;
            std::string lineIn;
            std::string lineOut;
            for (int round = 0; round < 2; ++round)
                massage::copyRun(sourcePath(s), destinationPath(), source, destination, lineIn, lineOut);
        });
        ::unlink(destinationPath().c_str());
        secondsPerByte[s.name] = median(run) / static_cast<double>(s.bytes);
        std::printf("%-16s %8.3f %8.3f %8.3f %7.2f %7.2f %8.2f %8.2f %9.2f %9.1f %8.2f\n", s.name.c_str(), median(run),
            median(cp), median(tr), median(runPerCp), median(runPerTr),
            *std::min_element(runPerCp.begin(), runPerCp.end()), *std::max_element(runPerCp.begin(), runPerCp.end()),
            worst.peakBytes / static_cast<double>(s.bytes), worst.peakAnonymous / (1 << 20),
            second.peakBytes / static_cast<double>(s.bytes));
        std::fflush(stdout);
    }
    for (const char* shape : { "40B-lines", "one-line" }) {
        const auto perByte = [&](const char* size) { return secondsPerByte.find(size + std::string(shape)); };
        if (perByte("64MiB-") != secondsPerByte.end() && perByte("1GiB-") != secondsPerByte.end())
            std::printf("time per byte, 1 GiB against 64 MiB, %s: %.2f\n", shape,
                perByte("1GiB-")->second / perByte("64MiB-")->second);
        if (perByte("1GiB-") != secondsPerByte.end() && perByte("4GiB-") != secondsPerByte.end())
            std::printf("time per byte, 4 GiB against 1 GiB, %s: %.2f\n", shape,
                perByte("4GiB-")->second / perByte("1GiB-")->second);
    }
    return 0;
}
