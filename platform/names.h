// SPDX-License-Identifier: MIT
// Comparing file names the way the mount file and the file search do: only
// the letters a to z have a case; every other byte, 0x80 to 0xFF included,
// stands for itself.
#ifndef KELINI_PLATFORM_NAMES_H_
#define KELINI_PLATFORM_NAMES_H_

#include <string>
#include <string_view>

namespace platform {

inline char FoldAsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 0x20) : c; }

// `text` with a to z upper-cased.
std::string FoldedAsciiUpper(std::string_view text);

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// A Windows file mask: '*' any run of bytes, '?' any one byte, a to z in any
// case ("*.kel" matches "Maps.KEL").
bool MaskMatches(std::string_view mask, std::string_view name);

}  // namespace platform

#endif  // KELINI_PLATFORM_NAMES_H_
