#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memo/memo_typing.h"

// The view's model test, shared by the fuzz target memo_model and the seeded
// run in ctest: a real view on the offscreen platform, or in an X server where
// the PRIMARY selection exists, driven through what a user does, compared
// after every action with the plain model (memo_model.h).

namespace memo_model {

/// The copy limits of the views driven: small, so that a copy of a few lines
/// is made in the background and a few KiB are past the largest.
inline constexpr memo::CopyLimits kLimits { .atOnceBytes = 64, .turnBytes = 16, .largestBytes = 2048 };

/// Drives a new view through the actions the input spells out (a load first):
/// keys, the mouse, the context menu's commands, edits from outside, loads,
/// and the view made read-only and editable again. Compares it with the model
/// after each: text, caret, selection, line count, clipboard, which commands
/// the context menu greys, PRIMARY where it exists, and what a screen
/// reader reads through Qt's accessibility interface. Empty when they agreed
/// throughout; else the actions taken and the first difference. Needs a
/// QApplication.
std::string runUserSequence(const std::uint8_t* data, std::size_t size);

} // namespace memo_model
