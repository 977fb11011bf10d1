// SPDX-License-Identifier: MIT
// Names as text on POSIX systems: UTF-8 where the bytes decode, otherwise
// each byte as in Windows-1252, the code page the game's Windows players
// most often name packages in.
#include "platform/system_text.h"

namespace platform {
namespace {

// Windows-1252's 0x80..0x9F; 0 where the code page defines nothing.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t FromCp1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return byte;
}

// Length of the well-formed UTF-8 sequence at `s`, 0 when there is none;
// stores its code point.
size_t Utf8Sequence(std::string_view s, char32_t* out) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  size_t length;
  char32_t cp, min;
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return length;
}

}  // namespace

std::u32string DecodeSystemText(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t cp;
    size_t used = Utf8Sequence(bytes, &cp);
    if (used == 0) {
      cp = FromCp1252(static_cast<unsigned char>(bytes[0]));
      used = 1;
    }
    bytes.remove_prefix(used);
    text.push_back(cp);
  }
  return text;
}

// UTF-8 has no lead bytes in that sense: each of its bytes stands apart from
// a to z.
bool IsLeadByte(unsigned char) { return false; }

}  // namespace platform
