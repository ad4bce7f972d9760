// The program's entry. Its command line is not read: not even Qt sees it.
#include <cstdio>

#include "Vorlu1.h"
#include "platform/application/TApplication.h"

int main()
{
    Application->Initialize();
    int exitCode = 0;
    try {
        Application->CreateForm(Vorlf1);
    } catch (const ELayoutError& failure) {
        // The stored layout and the form disagree: there is no window to
        // show it in.
        std::fprintf(stderr, "%s\n", failure.what());
        Application->Terminate();
        exitCode = 1;
    }
    // Also after a failure: Run frees Qt's application while the process can
    // still take it down cleanly.
    Application->Run();
    return exitCode;
}
