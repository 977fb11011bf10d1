// SPDX-License-Identifier: MIT
// Comparing file names the way the mount file and the file search do: only
// the letters a to z have a case; every other byte, 0x80 to 0xFF included,
// stands for itself.
#ifndef KELINI_PLATFORM_FILE_NAME_RULES_H_
#define KELINI_PLATFORM_FILE_NAME_RULES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline char FoldAsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 0x20) : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// EqualIgnoringAsciiCase for names in the code page names are held in: where
// it is a double-byte one, a lead byte and the byte after it are one
// character and are compared as they are (the trail byte 0x61 of a katakana
// is no 'a'); elsewhere the same as EqualIgnoringAsciiCase. Names it finds
// equal hash alike under FoldedHash.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// A hash of `text` with a to z folded: texts that EqualIgnoringAsciiCase
// finds equal hash alike under one `seed`; under another seed the same texts
// hash otherwise.
uint64_t FoldedHash(std::string_view text, uint64_t seed = 0);

// A Windows file mask: '*' any run of bytes, '?' any one byte, a to z in any
// case ("*.kel" matches "Maps.KEL"). Read once for the names of a listing.
class FileMask {
 public:
  explicit FileMask(std::string_view mask);
  bool Matches(std::string_view name) const;

 private:
  bool MatchesPattern(std::string_view name) const;

  std::string mask_;
  bool ending_only_;           // "*" and a literal ending, matched by the ending alone
  uint64_t short_ending_ = 0;  // an ending of 1 to 8 bytes, folded, in one word
};

// FileMask(mask).Matches(name).
bool MaskMatches(std::string_view mask, std::string_view name);

// Whether `text` holds a control byte (below 0x20), looked for a word at a
// time: few names hold one.
bool HoldsAControlByte(std::string_view text);

// The name of a save's temporary file beside the file `base`:
// ".BASE.XXXXXXXXXXXX.tmp", twelve hex digits taken from `bits`.
std::string TemporaryName(std::string_view base, uint64_t bits);
// Whether `entry` is a name TemporaryName gives for `base`.
bool IsTemporaryName(std::string_view entry, std::string_view base);

}  // namespace platform

#endif  // KELINI_PLATFORM_FILE_NAME_RULES_H_
