/*
 * Raises a real SIGXFSZ or SIGPIPE in a forked child and checks that, under the guard, the faulty
 * write returns -1 with the matching errno instead of ending the process. The child sets the
 * signal's default action and the caller's mask first, then writes inside the guard's scope, and
 * inspects the mask and pending signals only after that scope closes. A failed check throws, which
 * reaches the parent as an outcome other than "returned".
 */
#include "massage/system/write_signals_blocked.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "test_files.h"

namespace {

using testfiles::TempFolder;

struct FaultCase {
    const char* name;
    int signal;
    int error; // what the write gives instead
    std::function<ssize_t(const TempFolder&)> writeIntoTheFault;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

ssize_t writePastTheFileSizeLimit(const TempFolder& folder)
{
    // The hard limit drops too, so an unprivileged process cannot raise it again; run this only in
    // a child.
    const rlimit limit { 4096, 4096 };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit");
    const int fd = ::open((folder / "file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string bytes(8192, 'x');
    ::write(fd, bytes.data(), 4096);
    // The first write fills the file to exactly 4096 bytes, so this one starts at the limit and no
    // byte fits. A single 8192-byte write would come back short with 4096 and raise no signal.
    const ssize_t n = ::write(fd, bytes.data(), 4096);
    ::close(fd);
    return n;
}

ssize_t writeIntoAPipeWithoutReader(const TempFolder&)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    ::close(ends[0]);
    const ssize_t n = ::write(ends[1], "x", 1);
    ::close(ends[1]);
    return n;
}

const FaultCase kFaults[] = {
    { "FileSizeLimit", SIGXFSZ, EFBIG, writePastTheFileSizeLimit },
    { "PipeWithoutReader", SIGPIPE, EPIPE, writeIntoAPipeWithoutReader },
};

using GuardParam = std::tuple<FaultCase, bool>; // the fault, whether the caller blocks its signal already

class WriteSignalsBlockedTest : public testing::TestWithParam<GuardParam> { };

TEST_P(WriteSignalsBlockedTest, TurnsTheSignalIntoAnErrorAndRestoresTheCallersMask)
{
    const auto& [fault, callerBlocks] = GetParam();
    TempFolder folder;
    const testfiles::Outcome outcome = testfiles::outcomeInChild([&] {
        // An ignored signal stays ignored across fork, and the write would then fail with its
        // errno even without the guard.
        struct sigaction action { };
        action.sa_handler = SIG_DFL; // ends the process unless the guard holds the signal back
        sigemptyset(&action.sa_mask);
        ::sigaction(fault.signal, &action, nullptr);
        sigset_t callers;
        sigemptyset(&callers);
        if (callerBlocks)
            sigaddset(&callers, fault.signal);
        pthread_sigmask(SIG_SETMASK, &callers, nullptr);

        ssize_t written = 0;
        int error = 0;
        {
            const massage::WriteSignalsBlocked guard;
            written = fault.writeIntoTheFault(folder);
            // Copied before the guard's destructor runs, as its calls could change errno.
            error = errno;
        }
        if (written != -1 || error != fault.error)
            throw std::runtime_error("the write gave " + std::to_string(written) + ", errno " + std::to_string(error));
        sigset_t now;
        pthread_sigmask(SIG_SETMASK, nullptr, &now);
        if (sigismember(&now, SIGPIPE) != sigismember(&callers, SIGPIPE)
            || sigismember(&now, SIGXFSZ) != sigismember(&callers, SIGXFSZ))
            throw std::runtime_error("the mask was not restored");
        sigset_t pending;
        sigpending(&pending);
        // The caller's own blocked signal stays pending for the caller to take; ours is gone.
        if (sigismember(&pending, fault.signal) != (callerBlocks ? 1 : 0))
            throw std::runtime_error("the signal's pending state is wrong");
    });
    // A signal that got through, during the write or on unblocking, shows here as "child died".
    EXPECT_EQ(outcome, testfiles::returned());
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteSignalsBlockedTest, testing::Combine(testing::ValuesIn(kFaults), testing::Bool()),
    [](const testing::TestParamInfo<GuardParam>& row) {
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "BlockedByTheCaller" : "");
    });

} // namespace
