// SPDX-License-Identifier: MIT
#include "toolkit/fonts/fontconfig_library.h"

#include <dlfcn.h>

#include <optional>

#include "toolkit/library_symbols.h"

namespace toolkit {
namespace {

// Binds fontconfig at run time and hands out a table of its functions, or null. Load() fills the
// table all or nothing, so a caller that gets a pointer can use its entries without checking each
// one.
std::optional<FontconfigLibrary> Load() {
  void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  FontconfigLibrary fc{};
// One name serves as both the symbol looked up and the member filled, so the two cannot differ. A
// member added to the struct needs its line here too, or it stays null from the `{}` above.
#define KELINI_FIND(name) FindSymbol(library, #name, &fc.name)
  const bool found = KELINI_FIND(FcInitLoadConfigAndFonts) && KELINI_FIND(FcConfigDestroy) &&
                     KELINI_FIND(FcConfigSubstitute) && KELINI_FIND(FcDefaultSubstitute) &&
                     KELINI_FIND(FcFontMatch) && KELINI_FIND(FcFontSort) &&
                     KELINI_FIND(FcFontSetDestroy) && KELINI_FIND(FcPatternCreate) &&
                     KELINI_FIND(FcPatternDestroy) && KELINI_FIND(FcPatternAddString) &&
                     KELINI_FIND(FcPatternAddInteger) && KELINI_FIND(FcPatternAddBool) &&
                     KELINI_FIND(FcPatternGetString) && KELINI_FIND(FcPatternGetInteger) &&
                     KELINI_FIND(FcPatternGetBool) && KELINI_FIND(FcPatternGetCharSet) &&
                     KELINI_FIND(FcCharSetHasChar) && KELINI_FIND(FcStrCmpIgnoreCase);
#undef KELINI_FIND
  if (!found) {
    dlclose(library);
    return std::nullopt;
  }
  // Kept: what fontconfig hands out (patterns, sets) may outlive any one user.
  return fc;
}

}  // namespace

const FontconfigLibrary* Fontconfig() {
  // A function's static is initialised once even when threads arrive together; a failed load is
  // kept as an empty optional.
  static const std::optional<FontconfigLibrary> library = Load();
  return library ? &*library : nullptr;
}

}  // namespace toolkit
