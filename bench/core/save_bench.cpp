// Times the safe save of a 1 GiB text held in a sealed memfd, as the program
// holds its texts, against `cp` of a file of the same bytes followed by `sync`,
// in pairs in the same run (which goes first alternates), and prints each
// pair's ratio and the medians:
//   save_bench [runs] [size in MiB]
// The save is timed two ways: copyFrom() of the memfd (its pages straight to the disk) and
// write() of a read-only mapping of it, mapped in advance as a text in memory
// would be (the bytes pass through user memory).
// Each save's time is split at its last progress report, which comes when
// every byte is handed to the kernel: before it the copy, after it the fsync,
// the rename and the folder's fsync.
// Its data live in /tmp/save-bench/, which it leaves for the next run: delete
// it afterwards.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "massage/files/safe_save.h"

namespace {

const std::string kFolder = "/tmp/save-bench";
const std::string kSource = kFolder + "/source";
const std::string kDestination = kFolder + "/destination";

/// Lines of about 40 bytes of letters; written once, reused while the size is right.
void generate(std::size_t bytes)
{
    struct stat status { };
    if (::stat(kSource.c_str(), &status) == 0 && static_cast<std::size_t>(status.st_size) == bytes)
        return;
    ::mkdir(kFolder.c_str(), 0755);
    std::FILE* out = std::fopen(kSource.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + kSource);
    static const char kLine[] = "Nine bananas and a man named Ann ran on.\r\n";
    std::string block;
    while (block.size() < (1 << 20))
        block += kLine;
    for (std::size_t written = 0; written < bytes;)
        written += std::fwrite(block.data(), 1, std::min(block.size(), bytes - written), out);
    if (std::fclose(out) != 0)
        throw std::runtime_error("cannot write " + kSource);
}

/// The source's bytes in a sealed memfd, filled by the kernel.
int memfdOfSource(std::size_t bytes)
{
    const int in = ::open(kSource.c_str(), O_RDONLY | O_CLOEXEC);
    const int fd = ::memfd_create("text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    for (off_t offset = 0; static_cast<std::size_t>(offset) < bytes;)
        if (::sendfile(fd, in, &offset, bytes - static_cast<std::size_t>(offset)) <= 0)
            throw std::runtime_error("cannot fill the memfd");
    ::close(in);
    // Sealed as the program seals its texts.
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL);
    return fd;
}

double seconds(const std::function<void()>& step)
{
    ::unlink(kDestination.c_str());
    ::sync(); // each timing starts with nothing of the other's left to write
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    ::unlink(kDestination.c_str());
    return taken.count();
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
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::size_t bytes = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) << 20;
    generate(bytes);
    const int text = memfdOfSource(bytes);
    void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED | MAP_POPULATE, text, 0);
    if (mapped == MAP_FAILED)
        throw std::runtime_error("cannot map the memfd");
    const std::string_view view(static_cast<const char*>(mapped), bytes);

    // When the last report came: the bytes are all written, the flush begins.
    auto lastReport = std::chrono::steady_clock::now();
    const massage::Progress progress = [&](massage::RunStep, std::uint64_t, std::uint64_t) {
        lastReport = std::chrono::steady_clock::now();
        return true;
    };
    double flushed = 0;
    const auto save = [&](const std::function<void(massage::FileWriter&)>& fill) {
        massage::saveFileSafely(kDestination, bytes, fill, progress);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - lastReport;
        flushed = taken.count();
    };
    const auto copied = [&] { save([&](massage::FileWriter& w) { w.copyFrom(text, 0, bytes); }); };
    const auto written = [&] { save([&](massage::FileWriter& w) { w.write(view); }); };
    const auto cp = [&] {
        if (std::system(("cp " + kSource + " " + kDestination + " && sync").c_str()) != 0)
            throw std::runtime_error("cp failed");
    };

    std::vector<double> copyRatios, writeRatios, copyTimes, writeTimes, cpTimes, copyFlushes, writeFlushes;
    std::printf("run  copyFrom (flush)   write() (flush)   cp+sync  copyFrom/cp  write/cp\n");
    for (int run = 0; run < runs; ++run) {
        double c, w, base, cFlush, wFlush;
        if (run % 2 == 0) {
            c = seconds(copied);
            cFlush = flushed;
            w = seconds(written);
            wFlush = flushed;
            base = seconds(cp);
        } else {
            base = seconds(cp);
            w = seconds(written);
            wFlush = flushed;
            c = seconds(copied);
            cFlush = flushed;
        }
        copyFlushes.push_back(cFlush);
        writeFlushes.push_back(wFlush);
        copyTimes.push_back(c);
        writeTimes.push_back(w);
        cpTimes.push_back(base);
        copyRatios.push_back(c / base);
        writeRatios.push_back(w / base);
        std::printf("%3d  %7.3f s (%5.3f) %7.3f s (%5.3f) %7.3f s  %10.2f  %8.2f\n", run + 1, c, cFlush, w, wFlush,
            base, c / base, w / base);
        std::fflush(stdout);
    }
    std::printf("median %7.3f s (%5.3f) %7.3f s (%5.3f) %7.3f s  %10.2f  %8.2f\n", median(copyTimes),
        median(copyFlushes), median(writeTimes), median(writeFlushes), median(cpTimes), median(copyRatios),
        median(writeRatios));
    return 0;
}
