#include "massage/text/massaged_part.h"

#include <algorithm>

#include "massage/rules/massage_rule.h"
#include "massage/text/massaged_form.h"

namespace massage {

MassagedPart::MassagedPart(std::size_t length)
{
    starts_.reserve(length / MassagedForm::kMapSpacing + 1);
    index_.reserve(length);
}

std::size_t MassagedPart::add(std::string_view stored, char* out)
{
    std::size_t made = 0;
    while (!stored.empty()) {
        // The stored bytes may come in parts of any size: a step of the map
        // begins wherever the stored text reaches a multiple of its spacing.
        const std::uint64_t intoStep = stored_ % MassagedForm::kMapSpacing;
        if (intoStep == 0)
            starts_.push_back(size_ + made);
        const auto step
            = static_cast<std::size_t>(std::min<std::uint64_t>(stored.size(), MassagedForm::kMapSpacing - intoStep));
        made += massageInto(stored.substr(0, step), out + made);
        stored_ += step;
        stored.remove_prefix(step);
    }
    index_.feed(std::string_view(out, made));
    size_ += made;
    return made;
}

} // namespace massage
