// SPDX-License-Identifier: MIT
#include "toolkit/backends/sdl_x11/dbus_library.h"

#include <dlfcn.h>

#include <optional>

#include "toolkit/library_symbols.h"

namespace toolkit {
namespace {

// Opens libdbus at run time and gathers the addresses of its functions in one table, all or
// nothing. Load fills the table; Dbus runs Load once and gives each caller the same result, so one
// null check covers the whole table.
std::optional<DbusLibrary> Load() {
  // RTLD_NOW makes a library with unresolved functions fail here, as null, rather than at some
  // later call; RTLD_LOCAL keeps its symbols from resolving those of libraries loaded afterwards.
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  DbusLibrary dbus{};
// The field's name doubles as the symbol's: KELINI_FIND(dbus_message_unref) looks up
// "dbus_message_unref" for dbus.dbus_message_unref. A field added to DbusLibrary without its line
// below stays null although Load succeeds.
#define KELINI_FIND(name) FindSymbol(library, #name, &dbus.name)
  const bool found =
      KELINI_FIND(dbus_error_init) && KELINI_FIND(dbus_error_free) &&
      KELINI_FIND(dbus_connection_open_private) && KELINI_FIND(dbus_bus_register) &&
      KELINI_FIND(dbus_bus_get_unique_name) &&
      KELINI_FIND(dbus_connection_set_exit_on_disconnect) && KELINI_FIND(dbus_connection_close) &&
      KELINI_FIND(dbus_connection_unref) && KELINI_FIND(dbus_connection_get_unix_fd) &&
      KELINI_FIND(dbus_connection_read_write) && KELINI_FIND(dbus_connection_pop_message) &&
      KELINI_FIND(dbus_connection_send) && KELINI_FIND(dbus_connection_flush) &&
      KELINI_FIND(dbus_message_new_method_call) && KELINI_FIND(dbus_message_new_method_return) &&
      KELINI_FIND(dbus_message_new_error) && KELINI_FIND(dbus_message_new_signal) &&
      KELINI_FIND(dbus_message_unref) && KELINI_FIND(dbus_message_get_type) &&
      KELINI_FIND(dbus_message_get_path) && KELINI_FIND(dbus_message_get_interface) &&
      KELINI_FIND(dbus_message_get_member) && KELINI_FIND(dbus_message_set_no_reply) &&
      KELINI_FIND(dbus_message_iter_init) && KELINI_FIND(dbus_message_iter_init_append) &&
      KELINI_FIND(dbus_message_iter_append_basic) &&
      KELINI_FIND(dbus_message_iter_open_container) &&
      KELINI_FIND(dbus_message_iter_close_container) &&
      KELINI_FIND(dbus_message_iter_get_arg_type) && KELINI_FIND(dbus_message_iter_get_basic) &&
      KELINI_FIND(dbus_message_iter_next) && KELINI_FIND(dbus_message_iter_recurse) &&
      KELINI_FIND(dbus_message_set_auto_start) &&
      KELINI_FIND(dbus_connection_send_with_reply_and_block);
#undef KELINI_FIND
  // The partly filled table is dropped together with the handle, so no pointer into the closed
  // library gets out.
  if (!found) {
    dlclose(library);
    return std::nullopt;
  }
  // Kept: the bridge's connection lives until the program ends.
  return dbus;
}

}  // namespace

const DbusLibrary* Dbus() {
  // Initialised once even when threads race to the first call; the pointer returned leads into
  // this static, so callers must not free it.
  static const std::optional<DbusLibrary> library = Load();
  return library ? &*library : nullptr;
}

}  // namespace toolkit
