// The sealing of a large text's memfd, with the seals the kernel takes or
// refuses put in place through massage::ScopedSystemCalls: the bytes loaded
// must be safe from any write through the memfd, or the load must fail with
// the list as it was.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "massage/errors.h"
#include "massage/files/text_file.h"
#include "massage/system/system_calls.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using testfiles::TempFolder;

/// The system's calls, but the seals of a memfd's bytes refused as a case asks.
class RefusingSeals : public massage::SystemCalls {
public:
    RefusingSeals(int futureWriteRefusal, int writeRefusal)
        : futureWriteRefusal_(futureWriteRefusal)
        , writeRefusal_(writeRefusal)
    {
    }

    int fcntl(int fd, int command, int argument) override
    {
        if (command == F_ADD_SEALS && (argument & F_SEAL_FUTURE_WRITE) != 0 && futureWriteRefusal_ != 0)
            return refuse(futureWriteRefusal_);
        if (command == F_ADD_SEALS && (argument & F_SEAL_WRITE) != 0 && writeRefusal_ != 0)
            return refuse(writeRefusal_);
        return SystemCalls::fcntl(fd, command, argument);
    }

private:
    static int refuse(int error)
    {
        errno = error;
        return -1;
    }

    const int futureWriteRefusal_;
    const int writeRefusal_;
};

struct SealCase {
    const char* name;
    int futureWriteRefusal; // the errno of the seal against future writes; 0: taken
    int writeRefusal; // the errno of the older seal against writes; 0: taken
    int sealOfBytes; // the seal the loaded memfd holds against writes; 0: the load fails
};

void PrintTo(const SealCase& c, std::ostream* os)
{
    *os << c.name;
}

const SealCase kSealCases[] = {
    { "FutureWritesSealed", 0, 0, F_SEAL_FUTURE_WRITE },
    // A kernel before 5.1 knows no F_SEAL_FUTURE_WRITE and says EINVAL.
    { "KernelWithoutTheFutureWriteSealSealsWrites", EINVAL, 0, F_SEAL_WRITE },
    { "KernelTakingNoSealFails", EINVAL, EPERM, 0 },
    // Any other refusal is no older kernel: nothing else is tried.
    { "FutureWriteSealRefusedOtherwiseFails", EPERM, 0, 0 },
};

class SealOfALoadedText : public testing::TestWithParam<SealCase> { };

TEST_P(SealOfALoadedText, KeepsTheBytesSafeOrFailsWithTheListAsItWas)
{
    const SealCase& c = GetParam();
    TempFolder folder;
    std::string source;
    for (std::size_t i = 0; source.size() < (std::size_t { 2 } << 20); ++i)
        source += "line " + std::to_string(i) + " of a banana\n";
    testfiles::writeFile(folder / "source", source);
    const std::string oldText = "the old text\r\n";
    massage::LineList list;
    list.setText(oldText);

    RefusingSeals calls(c.futureWriteRefusal, c.writeRefusal);
    const massage::ScopedSystemCalls inPlace(calls);
    if (c.sealOfBytes == 0) {
        EXPECT_THROW_MESSAGE(
            loadFromFile(list, folder / "source"), massage::EStoreError, "Cannot seal the text's memory");
        reference::expectMatches(list, oldText);
        return;
    }
    ASSERT_NO_THROW(loadFromFile(list, folder / "source"));
    reference::expectMatches(list, reference::normalised(source));
    ASSERT_GE(list.storeFd(), 0);
    const int seals = ::fcntl(list.storeFd(), F_GET_SEALS);
    EXPECT_EQ(seals, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL | c.sealOfBytes);
    // Nothing can write the bytes a view draws from, nor change the seals.
    EXPECT_EQ(::pwrite(list.storeFd(), "x", 1, 0), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(::fcntl(list.storeFd(), F_ADD_SEALS, F_SEAL_SHRINK), -1);
    reference::expectMatches(list, reference::normalised(source));
}

INSTANTIATE_TEST_SUITE_P(Cases, SealOfALoadedText, testing::ValuesIn(kSealCases),
    [](const testing::TestParamInfo<SealCase>& row) { return std::string(row.param.name); });

} // namespace
