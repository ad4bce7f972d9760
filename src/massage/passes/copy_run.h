#pragma once

#include <string>

#include "massage/progress.h"
#include "massage/text/line_list.h"

namespace massage {

class EarlySave;

/// Empties destination, then gives it every line of source massaged, in
/// order, each followed by CR LF, built aside by one pass over the source and
/// put in place at the end. Afterwards lineIn holds the last line as the run
/// reads it (its first 4,096 bytes) and lineOut its massaged form. Fails with
/// EInvalidOperation when destination cannot take the text; reports the
/// source bytes done to progress and stops with Cancelled where it asks to;
/// either way destination is left empty, never half built. Where early, the
/// save begun with source's load, massaged all of it, what it made is taken
/// instead of a pass over the source.
void massageLines(const LineList& source, LineList& destination, std::string& lineIn, std::string& lineOut,
    const Progress& progress = {}, EarlySave* early = nullptr);

/// The whole copy run: loads source from sourcePath, massages its lines into
/// destination and saves that to destPath. A failing step ends the run with its
/// exception: a failed load changes no file, nor either list but where they
/// let their text go for it (see loadSource); a failed save
/// leaves the destination file as it was, both lists holding the new texts.
void copyRun(const std::string& sourcePath, const std::string& destPath, LineList& source, LineList& destination,
    std::string& lineIn, std::string& lineOut);

/// A copy run with lists and working strings of its own, for use without a window.
void copyFile(const std::string& sourcePath, const std::string& destPath);

} // namespace massage
