#include "massage/message_box_text.h"

namespace massage {

std::string messageBoxText(std::string_view message)
{
    std::string text(message);
    // Compared as unsigned bytes: bytes above 0x7F sort above "." and get the stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace massage
