// SPDX-License-Identifier: MIT
// Names as text on Win32: the system's ANSI code page, as the system itself
// shows the names FindFirstFileA returns (1252 in Western Europe, 1251 on a
// Cyrillic system, 932 on a Japanese one).
#include <climits>

#include "platform/system_text.h"
#include "platform/win32/win32_io.h"  // <windows.h>

namespace platform {

std::u32string DecodeSystemText(std::string_view bytes) {
  // Longer than any name the system holds: the rest is not shown.
  const int length = bytes.size() > INT_MAX ? INT_MAX : static_cast<int>(bytes.size());
  std::u32string text;
  if (length == 0) return text;
  const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0) return text;
  std::wstring wide(size_t(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), units);
  text.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(wide[i]);
    const char32_t next = i + 1 < wide.size() ? static_cast<char16_t>(wide[i + 1]) : 0;
    if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
      text.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      text.push_back(U'\uFFFD');  // half a pair
    } else {
      text.push_back(unit);
    }
  }
  return text;
}

namespace {

// The ANSI code page's lead bytes, read once: its ranges, as GetCPInfo gives
// them, for a double-byte code page; none for any other.
struct LeadBytes {
  LeadBytes() {
    CPINFO info;
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2) return;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (unsigned byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte)
        lead[byte] = true;
    }
  }
  bool lead[256] = {};
};

}  // namespace

bool IsLeadByte(unsigned char byte) {
  static const LeadBytes lead_bytes;
  return lead_bytes.lead[byte];
}

}  // namespace platform
