#pragma once

// Plain forms of what the core does to a text, written apart from it, a byte
// at a time, for tests to compare the core against.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "massage/text/line_list.h"

namespace reference {

/// Every lone CR and lone LF made CR LF.
inline std::string normalised(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

/// The lines of a text, split at its CR LF pairs the obvious way.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

/// What the copy run makes of a normalised text: each counted line massaged
/// ("n" made "X", "a" dropped) and followed by CR LF. The rule leaves CR and
/// LF alone, so that is every byte massaged, and a CR LF after the last line
/// where the text does not end in one.
inline std::string massagedLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        if (c == 'n')
            out += 'X';
        else if (c != 'a')
            out += c;
    }
    if (!text.empty() && !text.ends_with("\r\n"))
        out += "\r\n";
    return out;
}

/// Checks the list's text and everything its index answers against the text's lines.
inline void expectMatches(const massage::LineList& list, const std::string& text)
{
    ASSERT_TRUE(list.text() == text) << "texts differ, " << list.size() << " bytes against " << text.size();
    const auto lines = linesOf(text);
    ASSERT_EQ(list.shownLineCount(), lines.size());
    ASSERT_EQ(list.count(), lines.back().empty() ? lines.size() - 1 : lines.size());
    std::size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    ASSERT_EQ(list.longestLineLength(), longest);
    // Every line of a text of some thousands; of a larger one, those at its
    // ends and a spread between, about one a KiB: each index block (8 KiB)
    // is reached several times. A line of a massaged form costs the massage
    // of up to a map step (4 KiB) to read, so checking every line of a large
    // one would take minutes under the sanitizers and emulators.
    const std::size_t stride = lines.size() <= 20000 ? 1 : std::max<std::size_t>(1, lines.size() * 1024 / text.size());
    const auto checked = [&](std::size_t i) { return i < 1000 || i + 1000 >= lines.size() || i % stride == 0; };
    // Out of order first, then in order: both ways of reaching a line must agree.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (checked(i)) {
            ASSERT_EQ(list.line(i), lines[i]) << "line " << i;
        }
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); start += lines[i].size() + 2, ++i) {
        if (!checked(i))
            continue;
        ASSERT_EQ(list.lineStart(i), start) << "line " << i;
        ASSERT_EQ(list.lineEnd(i), start + lines[i].size()) << "line " << i;
        ASSERT_EQ(list.lineAt(start), i);
        ASSERT_EQ(list.lineAt(start + lines[i].size()), i);
        if (i + 1 < lines.size()) {
            ASSERT_EQ(list.lineAt(start + lines[i].size() + 1), i);
        }
    }
}

} // namespace reference
