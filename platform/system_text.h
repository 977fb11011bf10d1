// SPDX-License-Identifier: MIT
// How the system shows a name's bytes as text, one file per OS. On Windows,
// in the system's ANSI code page, as it shows the names FindFirstFileA
// returns; elsewhere, where names are UTF-8 by convention, as UTF-8 where
// the bytes decode and otherwise each byte as in Windows-1252. The bytes
// themselves never change.
#ifndef KELINI_PLATFORM_SYSTEM_TEXT_H_
#define KELINI_PLATFORM_SYSTEM_TEXT_H_

#include <string>
#include <string_view>

namespace platform {

// Unicode code points, one or more a character; a byte the code page leaves
// undefined comes out as 0 or as a C1 control (U+0080..U+009F).
std::u32string DecodeSystemText(std::string_view bytes);

// Whether `byte` begins a character of two bytes in the code page names are
// held in: on Windows where the ANSI code page is a double-byte one (932,
// 936, 949, 950), its lead bytes; never where names are single bytes or
// UTF-8. The byte after a lead byte is part of its character, whatever its
// value.
bool IsLeadByte(unsigned char byte);

}  // namespace platform

#endif  // KELINI_PLATFORM_SYSTEM_TEXT_H_
