// SPDX-License-Identifier: MIT
// fontconfig, loaded into the process the first time the FreeType engine
// asks for it: a start whose texts the built-in faces cover neither maps the
// library nor resolves its symbols. The few functions the engine calls,
// under their own names.
#ifndef KELINI_TOOLKIT_FONTS_FONTCONFIG_LIBRARY_H_
#define KELINI_TOOLKIT_FONTS_FONTCONFIG_LIBRARY_H_

#include <fontconfig/fontconfig.h>

namespace toolkit {

struct FontconfigLibrary {
  decltype(&::FcInitLoadConfigAndFonts) FcInitLoadConfigAndFonts;
  decltype(&::FcConfigDestroy) FcConfigDestroy;
  decltype(&::FcConfigSubstitute) FcConfigSubstitute;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
  decltype(&::FcFontMatch) FcFontMatch;
  decltype(&::FcFontSort) FcFontSort;
  decltype(&::FcFontSetDestroy) FcFontSetDestroy;
  decltype(&::FcPatternCreate) FcPatternCreate;
  decltype(&::FcPatternDestroy) FcPatternDestroy;
  decltype(&::FcPatternAddString) FcPatternAddString;
  decltype(&::FcPatternAddInteger) FcPatternAddInteger;
  decltype(&::FcPatternAddBool) FcPatternAddBool;
  decltype(&::FcPatternGetString) FcPatternGetString;
  decltype(&::FcPatternGetInteger) FcPatternGetInteger;
  decltype(&::FcPatternGetBool) FcPatternGetBool;
  decltype(&::FcPatternGetCharSet) FcPatternGetCharSet;
  decltype(&::FcCharSetHasChar) FcCharSetHasChar;
  decltype(&::FcStrCmpIgnoreCase) FcStrCmpIgnoreCase;
};

// The library (libfontconfig.so.1), loaded on the first call from any
// thread and kept for the process's life; null when it or one of the
// functions cannot be found, which is not tried again.
const FontconfigLibrary* Fontconfig();

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_FONTS_FONTCONFIG_LIBRARY_H_
