#pragma once

#include <string>

#include "massage/line_list.h"
#include "massage/progress.h"

namespace massage {

/// Empties destination, then massages every line of source into it in order,
/// each followed by CR LF. lineOut holds the line being built; afterwards
/// lineIn holds the last line massaged and lineOut its massaged form. Reports
/// the source bytes done to progress; where it asks to stop, throws Cancelled
/// with destination holding part of the result.
void massageLines(const LineList& source, LineList& destination, std::string& lineIn, std::string& lineOut,
    const Progress& progress = {});

/// The whole copy run: loads source from sourcePath, massages its lines into
/// destination and saves that to destPath. A failing step ends the run with its
/// exception: a failed load changes neither list nor any file; a failed save
/// leaves the destination file as it was, both lists holding the new texts.
void copyRun(const std::string& sourcePath, const std::string& destPath, LineList& source, LineList& destination,
    std::string& lineIn, std::string& lineOut);

/// A copy run with lists and working strings of its own, for use without a window.
void copyFile(const std::string& sourcePath, const std::string& destPath);

} // namespace massage
