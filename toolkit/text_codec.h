// SPDX-License-Identifier: MIT
// How entry and label bytes become text on screen, in one place: as the
// system shows names (platform::DecodeSystemText: the ANSI code page on
// Windows; UTF-8, else Windows-1252, elsewhere); control characters become a
// visible placeholder. The bytes themselves never change.
#ifndef KELINI_TOOLKIT_TEXT_CODEC_H_
#define KELINI_TOOLKIT_TEXT_CODEC_H_

#include <string>
#include <string_view>

namespace toolkit {

inline constexpr char32_t kPlaceholder = U'\uFFFD';

// With keep_tabs, a tab stays a tab (labels expand it); any other control
// character, and a byte the code page leaves undefined, is kPlaceholder.
std::u32string DecodeForDisplay(std::string_view bytes, bool keep_tabs = false);

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_TEXT_CODEC_H_
