// Runs the core's copy run once, file to file, with no window:
//   vorl_copy_file SOURCE DESTINATION
// and prints its wall time in seconds and the process's peak resident memory
// in bytes, for scripts that compare it with other ways of copying.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "massage/passes/copy_run.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorl_copy_file SOURCE DESTINATION\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        massage::copyFile(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("seconds %.3f\npeak_bytes %ld\n", seconds.count(), usage.ru_maxrss * 1024L);
    return 0;
}
