#include "platform/reading/reader_count.h"

#include "platform/reading/shown_text.h"

namespace memo {

ReaderCount countReaderUnits(std::string_view bytes, std::size_t stop, std::size_t limit)
{
    std::size_t at = 0;
    std::size_t units = 0;
    while (at < stop) {
        if (stop - at >= 8 && limit - units >= 8 && plainEight(bytes.data() + at)) {
            at += 8;
            units += 8;
            continue;
        }
        std::size_t length = 2;
        std::size_t more = 1;
        if (bytes[at] != '\r' || at + 1 == bytes.size() || bytes[at + 1] != '\n') {
            const ShownCode shown = shownCodeAt(bytes, at, Encoding::Utf8);
            length = shown.length;
            more = utf16Length(shown.code);
        }
        if (more > limit - units)
            break;
        at += length;
        units += more;
    }
    return { at, units };
}

} // namespace memo
