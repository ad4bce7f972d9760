#include "platform/reading/edit_announcement.h"

#include <algorithm>
#include <string>

namespace memo {

namespace {

/// At most kAnnouncedLength characters of text, never half a surrogate pair.
QString announced(QString text)
{
    if (text.size() <= kAnnouncedLength)
        return text;
    qsizetype length = kAnnouncedLength;
    if (text[length - 1].isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}

/// The start of the character that holds byte at of bytes: at, or the start
/// of a valid sequence that reaches over it.
std::size_t characterStart(std::string_view bytes, std::size_t at, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        // Only a valid sequence is longer than a byte, and a byte that starts
        // one is never inside another.
        for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
            if (shownCodeAt(bytes, at - back, encoding).length > back)
                return at - back;
        }
    }
    return at;
}

/// How many bytes of a text of length bytes an announcement reads: at most
/// kAnnouncedBytes, never parting a character or a break.
std::size_t announcedLength(std::string_view bytes, std::size_t length, Encoding encoding)
{
    if (length <= kAnnouncedBytes)
        return length;
    std::size_t end = characterStart(bytes, kAnnouncedBytes, encoding);
    if (end > 0 && bytes[end - 1] == '\r' && bytes[end] == '\n')
        ++end;
    return end;
}

/// Whether at lies after the first half of a surrogate pair in text.
bool splitsPair(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate();
}

} // namespace

QString announcedStart(std::string_view bytes, std::size_t length, Encoding encoding)
{
    return announced(readerText(bytes.substr(0, announcedLength(bytes, length, encoding)), encoding));
}

std::optional<EditAnnouncement> announcementOf(
    const TextAroundEdit& around, std::string_view inserted, Encoding encoding)
{
    const bool whole = around.length <= kAnnouncedBytes && inserted.size() <= kAnnouncedBytes;
    QString removed
        = readerText(around.bytes.substr(0, announcedLength(around.bytes, around.length, encoding)), encoding);
    std::string after(around.bytes.substr(0, around.editAt));
    after.append(inserted.substr(0, announcedLength(inserted, inserted.size(), encoding)));
    if (whole)
        after.append(around.bytes.substr(around.editAt + around.erased));
    QString added = readerText(after, encoding);

    // Only what differs is announced: the bytes read around the edit, and
    // what the edit leaves as it was, are not.
    qsizetype same = 0;
    while (same < removed.size() && same < added.size() && removed[same] == added[same])
        ++same;
    if (splitsPair(removed, same) || splitsPair(added, same))
        --same;
    removed.remove(0, same);
    added.remove(0, same);
    if (whole) {
        qsizetype tail = 0;
        while (tail < removed.size() && tail < added.size()
            && removed[removed.size() - 1 - tail] == added[added.size() - 1 - tail])
            ++tail;
        if (splitsPair(removed, removed.size() - tail) || splitsPair(added, added.size() - tail))
            --tail;
        removed.chop(tail);
        added.chop(tail);
    }
    if (removed.isEmpty() && added.isEmpty())
        return std::nullopt;
    return EditAnnouncement { static_cast<std::size_t>(same), announced(removed), announced(added) };
}

} // namespace memo
