#pragma once

// Whole-file reads and writes for the window's tests on real files.

#include <QString>
#include <fstream>
#include <sstream>
#include <string>

inline void writeFile(const QString& path, const std::string& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

/// The file's bytes; empty when it cannot be read.
inline std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
