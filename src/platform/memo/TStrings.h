#pragma once

#include <string>

#include "massage/files/text_file.h"
#include "massage/progress.h"
#include "massage/text/line_list.h"

/// A view's list of lines as the form's handlers see it: the core's line
/// list, which knows nothing of files, with the load and the save the core's
/// files give it.
class TStrings : public massage::LineList {
public:
    using massage::LineList::LineList;

    /// Replaces the text with the file's bytes, line breaks made CR LF; fails
    /// as massage::loadFromFile does, the text kept as it was.
    void loadFromFile(
        const std::string& path, const massage::Progress& progress = {}, massage::EarlySave* early = nullptr)
    {
        massage::loadFromFile(*this, path, progress, early);
    }
    /// Writes the text byte for byte, safely replacing the file; fails as
    /// massage::saveToFile does, the file as it was.
    void saveToFile(
        const std::string& path, const massage::Progress& progress = {}, massage::EarlySave* early = nullptr) const
    {
        massage::saveToFile(*this, path, progress, early);
    }
};
