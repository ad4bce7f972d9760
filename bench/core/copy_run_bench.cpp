// Times the core's copy run, file to file, on generated sources of 1 MiB,
// 64 MiB and 1 GiB (short lines, and lines of 1 MB), and in the same run `cp`
// of the same file followed by `sync`: the copy run flushes its file to disk,
// so the fair yardstick is a copy that does too. Each copy runs in a child
// process, whose peak resident memory wait4 reports. Ends with a summary of
// the ratios that matter: run against cp + sync, time per byte from 64 MiB to
// 1 GiB, and peak memory against the source's size.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "massage/copy_run.h"

namespace {

const std::string kFolder = "/tmp/vorl-bench";

struct Source {
    std::string name;
    std::size_t bytes;
    std::size_t lineLength; // about; the line ends are LF
};

std::string sourcePath(const Source& s)
{
    return kFolder + "/source-" + s.name;
}
std::string destinationPath(const Source& s)
{
    return kFolder + "/destination-" + s.name;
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

struct Measure {
    double seconds;
    double peakBytes;
};

/// Runs work in a child process; its time and peak resident memory.
Measure measureInChild(const std::function<void()>& work)
{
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
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the copy failed");
    return { std::chrono::duration<double>(end - start).count(), static_cast<double>(usage.ru_maxrss) * 1024 };
}

void copyRun(const Source& s)
{
    massage::copyFile(sourcePath(s), destinationPath(s));
}

void cpAndSync(const Source& s)
{
    ::execl("/bin/sh", "sh", "-c", "cp -- \"$1\" \"$2\" && sync", "sh", sourcePath(s).c_str(),
        destinationPath(s).c_str(), static_cast<char*>(nullptr));
    throw std::runtime_error("cannot run sh");
}

struct Result {
    double seconds = 0; // the mean of the iterations
    double peakBytes = 0;
};

std::map<std::string, std::map<std::string, Result>> results; // by source, then by copier

void runCopies(benchmark::State& state, const Source& s, const std::string& copier, void (*copy)(const Source&))
{
    generate(s);
    Result result;
    for (auto _ : state) {
        // Each copy starts from nothing on disk left to flush and no destination.
        ::unlink(destinationPath(s).c_str());
        ::sync();
        const Measure m = measureInChild([&] { copy(s); });
        state.SetIterationTime(m.seconds);
        result.seconds += m.seconds;
        result.peakBytes = std::max(result.peakBytes, m.peakBytes);
    }
    ::unlink(destinationPath(s).c_str());
    result.seconds /= static_cast<double>(state.iterations());
    results[s.name][copier] = result;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
    state.counters["peak_MiB"] = result.peakBytes / (1 << 20);
    state.counters["peak_per_source"] = result.peakBytes / static_cast<double>(s.bytes);
}

void printSummary(const std::vector<Source>& sources)
{
    std::printf(
        "\n%-18s %10s %12s %8s %10s %14s\n", "source", "run s", "cp+sync s", "run/cp", "run ns/B", "peak/source");
    for (const Source& s : sources) {
        const auto found = results.find(s.name);
        if (found == results.end() || !found->second.count("run") || !found->second.count("cp+sync"))
            continue;
        const Result& run = found->second.at("run");
        const Result& cp = found->second.at("cp+sync");
        std::printf("%-18s %10.3f %12.3f %8.2f %10.3f %14.2f\n", s.name.c_str(), run.seconds, cp.seconds,
            run.seconds / cp.seconds, run.seconds * 1e9 / static_cast<double>(s.bytes),
            run.peakBytes / static_cast<double>(s.bytes));
    }
    for (const char* lines : { "40B-lines", "1MB-lines" }) {
        const auto small = results.find(std::string("64MiB-") + lines);
        const auto large = results.find(std::string("1GiB-") + lines);
        if (small == results.end() || large == results.end() || !small->second.count("run")
            || !large->second.count("run"))
            continue;
        const double perByteSmall = small->second.at("run").seconds / double(64 << 20);
        const double perByteLarge = large->second.at("run").seconds / double(1 << 30);
        std::printf("time per byte, 1 GiB against 64 MiB, %s: %.2f\n", lines, perByteLarge / perByteSmall);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Source> sources = {
        { "1MiB-40B-lines", std::size_t { 1 } << 20, 40 },
        { "64MiB-40B-lines", std::size_t { 64 } << 20, 40 },
        { "1GiB-40B-lines", std::size_t { 1 } << 30, 40 },
        { "1MiB-1MB-lines", std::size_t { 1 } << 20, 1000000 },
        { "64MiB-1MB-lines", std::size_t { 64 } << 20, 1000000 },
        { "1GiB-1MB-lines", std::size_t { 1 } << 30, 1000000 },
    };
    for (const Source& s : sources) {
        const int iterations = s.bytes >= (std::size_t { 1 } << 30) ? 2 : s.bytes >= (64u << 20) ? 3 : 10;
        benchmark::RegisterBenchmark(
            ("run/" + s.name).c_str(), [s](benchmark::State& state) { runCopies(state, s, "run", copyRun); })
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("cp+sync/" + s.name).c_str(), [s](benchmark::State& state) { runCopies(state, s, "cp+sync", cpAndSync); })
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(sources);
    return 0;
}
