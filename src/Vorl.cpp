// The program's entry. Its command line is not read: not even Qt sees it.
#include "Vorlu1.h"
#include "platform/TApplication.h"

int main()
{
    Application->Initialize();
    Application->CreateForm(Vorlf1);
    Application->Run();
    return 0;
}
