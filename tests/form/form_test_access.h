#pragma once

// Lets the window's tests read and set its private state directly.

#include <string>

#include "Vorlu1.h"

class FormTestAccess {
public:
    /// As if both files had been chosen in the dialogs.
    static void choosePaths(TVorlf1& form, const std::string& source, const std::string& dest)
    {
        form.stSourceFile = source;
        form.stDestFile = dest;
        form.boSourceSpecified = true;
        form.boDestSpecified = true;
        form.buDoLoadCopySave->setEnabled(true);
    }

    static const std::string& sourceFile(const TVorlf1& form) { return form.stSourceFile; }
    static const std::string& destFile(const TVorlf1& form) { return form.stDestFile; }
    static bool sourceSpecified(const TVorlf1& form) { return form.boSourceSpecified; }
    static bool destSpecified(const TVorlf1& form) { return form.boDestSpecified; }
    static const std::string& lineIn(const TVorlf1& form) { return form.stLineIn; }
    static const std::string& lineOut(const TVorlf1& form) { return form.stLineOut; }
};
