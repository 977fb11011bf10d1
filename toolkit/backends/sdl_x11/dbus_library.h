// SPDX-License-Identifier: MIT
// libdbus, loaded into the process only when the accessibility bus is there
// to be spoken to: a start without one neither maps the library nor
// resolves its symbols. The few functions the AT-SPI bridge calls, under
// their own names.
#ifndef KELINI_TOOLKIT_BACKENDS_SDL_X11_DBUS_LIBRARY_H_
#define KELINI_TOOLKIT_BACKENDS_SDL_X11_DBUS_LIBRARY_H_

#include <dbus/dbus.h>

namespace toolkit {

struct DbusLibrary {
  decltype(&::dbus_error_init) dbus_error_init;
  decltype(&::dbus_error_free) dbus_error_free;
  decltype(&::dbus_connection_open_private) dbus_connection_open_private;
  decltype(&::dbus_bus_register) dbus_bus_register;
  decltype(&::dbus_bus_get_unique_name) dbus_bus_get_unique_name;
  decltype(&::dbus_connection_set_exit_on_disconnect) dbus_connection_set_exit_on_disconnect;
  decltype(&::dbus_connection_close) dbus_connection_close;
  decltype(&::dbus_connection_unref) dbus_connection_unref;
  decltype(&::dbus_connection_get_unix_fd) dbus_connection_get_unix_fd;
  decltype(&::dbus_connection_read_write) dbus_connection_read_write;
  decltype(&::dbus_connection_pop_message) dbus_connection_pop_message;
  decltype(&::dbus_connection_send) dbus_connection_send;
  decltype(&::dbus_connection_flush) dbus_connection_flush;
  decltype(&::dbus_message_new_method_call) dbus_message_new_method_call;
  decltype(&::dbus_message_new_method_return) dbus_message_new_method_return;
  decltype(&::dbus_message_new_error) dbus_message_new_error;
  decltype(&::dbus_message_new_signal) dbus_message_new_signal;
  decltype(&::dbus_message_unref) dbus_message_unref;
  decltype(&::dbus_message_get_type) dbus_message_get_type;
  decltype(&::dbus_message_get_path) dbus_message_get_path;
  decltype(&::dbus_message_get_interface) dbus_message_get_interface;
  decltype(&::dbus_message_get_member) dbus_message_get_member;
  decltype(&::dbus_message_set_no_reply) dbus_message_set_no_reply;
  decltype(&::dbus_message_iter_init) dbus_message_iter_init;
  decltype(&::dbus_message_iter_init_append) dbus_message_iter_init_append;
  decltype(&::dbus_message_iter_append_basic) dbus_message_iter_append_basic;
  decltype(&::dbus_message_iter_open_container) dbus_message_iter_open_container;
  decltype(&::dbus_message_iter_close_container) dbus_message_iter_close_container;
  decltype(&::dbus_message_iter_get_arg_type) dbus_message_iter_get_arg_type;
  decltype(&::dbus_message_iter_get_basic) dbus_message_iter_get_basic;
  decltype(&::dbus_message_iter_next) dbus_message_iter_next;
  decltype(&::dbus_message_iter_recurse) dbus_message_iter_recurse;
  decltype(&::dbus_message_set_auto_start) dbus_message_set_auto_start;
  decltype(&::dbus_connection_send_with_reply_and_block) dbus_connection_send_with_reply_and_block;
};

// The library (libdbus-1.so.3), loaded on the first call and kept for the
// process's life; null when it or one of the functions cannot be found,
// which is not tried again.
const DbusLibrary* Dbus();

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_SDL_X11_DBUS_LIBRARY_H_
