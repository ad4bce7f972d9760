// The view against its plain model: the input spells out what a user does to a
// real view on the offscreen platform, a load first (see
// tests/platform/memo/memo_model_driver.h); any difference ends the run.
#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "memo_model_driver.h"

// The font library keeps what it reads for the life of the process, made
// when first needed: no leak of the view's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application lives as long as the process.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string difference = memo_model::runUserSequence(data, size);
    if (!difference.empty()) {
        std::fprintf(stderr, "The view and its model differ:\n%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
