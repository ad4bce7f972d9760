#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/reading/shown_text.h"

namespace memo {

/// The most characters of text an announcement carries: a whole new text,
/// or an edit of a large part of it, is announced by its first
/// kAnnouncedLength characters, so that an announcement never copies a large
/// text (Qt's AT-SPI bridge sends the whole string of an event).
constexpr qsizetype kAnnouncedLength = 4096;
/// The most bytes an announcement reads of a text: enough for
/// kAnnouncedLength characters of up to four bytes each.
constexpr std::size_t kAnnouncedBytes = 4 * kAnnouncedLength;
/// What an announcement reads past kAnnouncedBytes, to end a UTF-8 sequence
/// or to find the LF of a CR there.
constexpr std::size_t kAnnouncedLookAhead = 4;

/// The start of a text as a reader is told of it: at most kAnnouncedLength
/// characters of text, of which bytes is the start: length bytes, or at least
/// kAnnouncedBytes + kAnnouncedLookAhead of them.
QString announcedStart(std::string_view bytes, std::size_t length, Encoding encoding);

/// A text's bytes around an edit about to be made: those whose reading the
/// edit may change, the bytes it erases and next to them what may make or
/// part a break (a CR before, an LF after) or a UTF-8 sequence with what it
/// puts there. They start and end where characters do, before the edit and
/// after it.
struct TextAroundEdit {
    std::string_view bytes; // all length of them, or at least kAnnouncedBytes + kAnnouncedLookAhead
    std::size_t length;
    std::size_t editAt; // where the edit starts in them
    std::size_t erased; // bytes the edit erases from editAt
};

/// What a screen reader is told of an edit: text removed at a place, text
/// inserted there, or both, an update.
struct EditAnnouncement {
    std::size_t position; // in the reader's units from the start of the text around the edit
    QString removed;
    QString inserted;
};

/// What announces an edit that puts inserted in place of the erased bytes of
/// around: the text a reader read there before and reads there after, less
/// what they begin with alike, and, unless either is more than
/// kAnnouncedBytes, less what they end with alike; each at most
/// kAnnouncedLength characters, never half a surrogate pair. None when the
/// edit changes nothing a reader reads.
std::optional<EditAnnouncement> announcementOf(
    const TextAroundEdit& around, std::string_view inserted, Encoding encoding);

} // namespace memo
