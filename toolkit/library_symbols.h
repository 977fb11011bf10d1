// SPDX-License-Identifier: MIT
// The functions of a library the program loads only when it needs it
// (fontconfig for missing characters, libdbus for screen readers), so that a
// start without them neither links nor maps them.
#ifndef KELINI_TOOLKIT_LIBRARY_SYMBOLS_H_
#define KELINI_TOOLKIT_LIBRARY_SYMBOLS_H_

#include <dlfcn.h>

namespace toolkit {

// Sets `*function` to the library's symbol of that name; false when it has none.
template <class Function>
bool FindSymbol(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_LIBRARY_SYMBOLS_H_
