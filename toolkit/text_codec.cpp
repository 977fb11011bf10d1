// SPDX-License-Identifier: MIT
#include "toolkit/text_codec.h"

#include "platform/system_text.h"

namespace toolkit {
namespace {

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

std::u32string DecodeForDisplay(std::string_view bytes, bool keep_tabs) {
  std::u32string text = platform::DecodeSystemText(bytes);
  for (char32_t& cp : text) {
    if (cp == U'\t' && keep_tabs) continue;
    // Replaced one for one, so the text keeps its length. The range covers 0x00 to 0x1F and 0x7F
    // to 0x9F, line breaks included.
    if (IsControl(cp)) cp = kPlaceholder;
  }
  return text;
}

}  // namespace toolkit
