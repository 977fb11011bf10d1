// SPDX-License-Identifier: MIT
#include "toolkit/backends/sdl_x11/atspi_bridge.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/backends/sdl_x11/dbus_library.h"

namespace toolkit {
namespace {

// Puts the toolkit's accessible tree on the accessibility bus, so that a screen reader can walk
// it, hear of changes and ask for actions. The service finds the bus address through an X root
// window property or, on its first look, the session bus, and opens a bridge there. Before each
// wait the bridge reads pending calls, turns object paths into tree nodes and sends replies. Tree
// events go the other way, as signals. A requested action is only queued, and the event loop
// collects it later through TakeAction. The tree must outlive the bridge, which registers itself
// as its listener.
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible/";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// How long the session bus's launcher may take to answer whether a screen
// reader wants the program: it answers at once, or is not there.
constexpr int kSessionReplyMilliseconds = 1000;

// AT-SPI's numbers and names for roles and states.
struct RoleName {
  AccessibleRole role;
  uint32_t number;
  const char* name;
};
// The first row doubles as the answer for a role that has none, so the application entry has to
// stay first and a new role needs its own row.
constexpr RoleName kRoles[] = {
    {AccessibleRole::kApplication, 75, "application"},
    {AccessibleRole::kDialog, 16, "dialog"},
    {AccessibleRole::kAlert, 2, "alert"},
    {AccessibleRole::kLabel, 29, "label"},
    {AccessibleRole::kList, 31, "list"},
    {AccessibleRole::kCheckBox, 7, "check box"},
    {AccessibleRole::kPushButton, 43, "push button"},
};
// A linear search; a role missing from the table falls back to the application row rather than
// failing, so callers can use the result unchecked.
const RoleName& RoleOf(AccessibleRole role) {
  for (const RoleName& r : kRoles) {
    if (r.role == role) return r;
  }
  return kRoles[0];
}

struct StateName {
  AccessibleState state;
  int number;
  const char* name;
};
// The numbers are bit positions in the state set sent to readers, not masks. One toolkit state may
// fill several rows: kAccessibleEnabled gives both "enabled" and "sensitive", so code that walks
// this table must not stop at the first match.
constexpr StateName kStates[] = {
    {kAccessibleActive, 1, "active"},          {kAccessibleChecked, 4, "checked"},
    {kAccessibleEnabled, 8, "enabled"},        {kAccessibleFocusable, 11, "focusable"},
    {kAccessibleFocused, 12, "focused"},       {kAccessibleModal, 16, "modal"},
    {kAccessibleSelectable, 22, "selectable"}, {kAccessibleSelected, 23, "selected"},
    {kAccessibleEnabled, 24, "sensitive"},     {kAccessibleShowing, 25, "showing"},
    {kAccessibleVisible, 30, "visible"},       {kAccessibleCheckable, 41, "checkable"},
};

// Builds the path that RefOf reads back, so the two must change together. Window 5, part 2, item 3
// ends in "5_2_3", and window 5 alone ends in "5". Negative fields are left out, since a D-Bus
// object path allows digits and underscores but no minus sign. The position of a number tells what
// it is, so an item is expected to come with a part.
std::string PathOf(const AccessibleRef& node) {
  if (node == AccessibleTree::kRoot) return kRootPath;
  std::string path = kPathPrefix + std::to_string(node.window);
  if (node.part >= 0) path += "_" + std::to_string(node.part);
  if (node.item >= 0) path += "_" + std::to_string(node.item);
  return path;
}

// The node a path names, or false.
bool RefOf(std::string_view path, AccessibleRef* node) {
  if (path == kRootPath) {
    *node = AccessibleTree::kRoot;
    return true;
  }
  const std::string_view prefix = kPathPrefix;
  if (!path.starts_with(prefix)) return false;
  path.remove_prefix(prefix.size());
  // Fields the path does not give stay at -1, the value that marks a node as having no part or no
  // item.
  long numbers[3] = {-1, -1, -1};
  int count = 0;
  while (!path.empty() && count < 3) {
    long value = 0;
    size_t digits = 0;
    // The size test stops the loop as soon as the number is too large, so a long run of digits
    // cannot keep growing it. 2147483647 is accepted and 2147483648 is refused below.
    while (digits < path.size() && path[digits] >= '0' && path[digits] <= '9' && value < 1L << 31) {
      value = value * 10 + (path[digits] - '0');
      ++digits;
    }
    if (digits == 0 || value >= 1L << 31) return false;
    numbers[count++] = value;
    path.remove_prefix(digits);
    if (path.empty()) break;
    if (path[0] != '_') return false;
    path.remove_prefix(1);
  }
  // Text left over means a fourth number: "1_2_3_4" leaves the loop after three with "4" unread
  // and is refused. A bare prefix with no number is refused as well.
  if (!path.empty() || count == 0) return false;
  *node = {static_cast<WindowHandle>(numbers[0]), static_cast<int>(numbers[1]),
           static_cast<int>(numbers[2])};
  return true;
}

}  // namespace

// Reads the address from a text property on the root window. A property that is missing or not
// made of 8-bit units gives an empty string, which callers take as "no bus named here".
std::string AccessibilityBusAddress(Display* display, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string address;
  // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes.
  if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1024, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) address.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  return address;
}

// Asks the session bus in two steps: first whether accessibility or a screen reader is switched
// on, and only then for the bus address. An empty result covers every other outcome: no session
// bus, no libdbus, a failed call or both switches off. The calls block, each for up to
// kSessionReplyMilliseconds, so this can hold up its caller.
std::string AccessibilityBusAddressFromSession() {
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (session == nullptr || *session == '\0') return {};
  const DbusLibrary* d = Dbus();
  if (d == nullptr) return {};
  DBusError error;
  d->dbus_error_init(&error);
  // A private connection belongs to this function alone, so it may be closed at the end without
  // disturbing other users of the session bus in the same process.
  DBusConnection* connection = d->dbus_connection_open_private(session, &error);
  std::string address;
  if (connection != nullptr && d->dbus_bus_register(connection, &error)) {
    // Keeps libdbus from ending the whole program if the session bus goes away.
    d->dbus_connection_set_exit_on_disconnect(connection, false);
    // One call to the launcher, never starting it; the reply, or null.
    auto ask = [&](const char* iface, const char* member,
                   std::initializer_list<const char*> args) -> DBusMessage* {
      DBusMessage* call =
          d->dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", iface, member);
      if (call == nullptr) return nullptr;
      d->dbus_message_set_auto_start(call, false);
      DBusMessageIter it;
      d->dbus_message_iter_init_append(call, &it);
      for (const char* arg : args) d->dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &arg);
      DBusMessage* reply = d->dbus_connection_send_with_reply_and_block(
          connection, call, kSessionReplyMilliseconds, &error);
      d->dbus_message_unref(call);
      // The error is shared by all the calls, and libdbus wants it unset when it is passed in, so
      // it is cleared after each one.
      d->dbus_error_free(&error);
      return reply;
    };
    bool enabled = false;
    // Either switch is enough. A property that gets no reply is skipped, so a launcher that knows
    // only one of them still counts.
    for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) {
      DBusMessage* reply = ask(kProperties, "Get", {"org.a11y.Status", property});
      if (reply == nullptr) continue;
      DBusMessageIter it, v;
      if (d->dbus_message_iter_init(reply, &it) &&
          d->dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
        d->dbus_message_iter_recurse(&it, &v);
        if (d->dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_BOOLEAN) {
          // libdbus writes a boolean as a four-byte dbus_bool_t; a C++ bool here would be overrun.
          dbus_bool_t value = false;
          d->dbus_message_iter_get_basic(&v, &value);
          enabled = enabled || value;
        }
      }
      d->dbus_message_unref(reply);
    }
    if (enabled) {
      if (DBusMessage* reply = ask("org.a11y.Bus", "GetAddress", {})) {
        DBusMessageIter it;
        if (d->dbus_message_iter_init(reply, &it) &&
            d->dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
          const char* value = nullptr;
          d->dbus_message_iter_get_basic(&it, &value);
          // The string belongs to the reply, so it is copied before the reply is released.
          if (value != nullptr) address = value;
        }
        d->dbus_message_unref(reply);
      }
    }
  }
  d->dbus_error_free(&error);
  // Also reached when opening worked but registering failed. A private connection has to be closed
  // before its last reference is dropped.
  if (connection != nullptr) {
    d->dbus_connection_close(connection);
    d->dbus_connection_unref(connection);
  }
  return address;
}

// Holds what the bridge needs to talk: the library's functions, the connection and the tree. It
// does not close the connection itself; the bridge's destructor does, so an Impl must end up
// inside a bridge. The helpers build messages piece by piece, and each container opened on an
// iterator must be closed on that same iterator before anything more is written after it.
struct AtspiBridge::Impl {
  const DbusLibrary& d;
  DBusConnection* connection;
  AccessibleTree& tree;
  // Receives the event for an action a reader asked for; it is called from within Dispatch.
  PostAction post;
  std::string name;  // the connection's unique name

  // ---- Writing ----
  void Append(DBusMessageIter* it, const char* text) {
    // For strings libdbus takes the address of the pointer, not the pointer, and copies the text
    // into the message, so temporaries are fine here.
    d.dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &text);
  }
  void Append(DBusMessageIter* it, const std::string& text) { Append(it, text.c_str()); }
  void AppendInt(DBusMessageIter* it, int32_t value) {
    d.dbus_message_iter_append_basic(it, DBUS_TYPE_INT32, &value);
  }
  void AppendUint(DBusMessageIter* it, uint32_t value) {
    d.dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &value);
  }
  void AppendBool(DBusMessageIter* it, bool value) {
    // Widened first, because libdbus reads four bytes for a boolean.
    dbus_bool_t b = value;
    d.dbus_message_iter_append_basic(it, DBUS_TYPE_BOOLEAN, &b);
  }
  // A reference (so): this connection and the node's path, or the null one.
  void AppendRef(DBusMessageIter* it, const AccessibleRef& node, bool null = false) {
    DBusMessageIter s;
    d.dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
    // The pair is a bus name and an object path. The null reference has an empty name and the null
    // path, since an object path may not itself be empty.
    Append(&s, null ? "" : name.c_str());
    const std::string path = null ? kNullPath : PathOf(node);
    const char* p = path.c_str();
    d.dbus_message_iter_append_basic(&s, DBUS_TYPE_OBJECT_PATH, &p);
    d.dbus_message_iter_close_container(it, &s);
  }
  void AppendRegistryRoot(DBusMessageIter* it) {
    DBusMessageIter s;
    d.dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
    Append(&s, kRegistry);
    const char* p = kRootPath;
    d.dbus_message_iter_append_basic(&s, DBUS_TYPE_OBJECT_PATH, &p);
    d.dbus_message_iter_close_container(it, &s);
  }
  // The root's parent is not in the tree: it is the desktop, which lives under the registry's own
  // bus name. For the other nodes the parent is one of ours.
  void AppendParent(DBusMessageIter* it, const AccessibleRef& node) {
    if (node == AccessibleTree::kRoot) {
      AppendRegistryRoot(it);
    } else {
      AppendRef(it, tree.Parent(node));
    }
  }
  // The set travels as two 32-bit words, low word first. State 12 (focused) sets bit 12 of word 0,
  // and state 41 (checkable) sets bit 41 - 32 = 9 of word 1. Both words are sent even when they
  // are zero.
  void AppendStates(DBusMessageIter* it, const AccessibleRef& node) {
    uint32_t words[2] = {0, 0};
    const uint32_t states = tree.States(node);
    for (const StateName& s : kStates) {
      if (states & s.state) words[s.number / 32] |= uint32_t{1} << (s.number % 32);
    }
    DBusMessageIter a;
    d.dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "u", &a);
    for (uint32_t w : words) AppendUint(&a, w);
    d.dbus_message_iter_close_container(it, &a);
  }
  std::vector<const char*> Interfaces(const AccessibleRef& node) {
    std::vector<const char*> names{kAccessible};
    if (node == AccessibleTree::kRoot) {
      names.push_back(kApplication);
    } else {
      names.push_back(kComponent);
      if (!tree.Actions(node).empty()) names.push_back(kAction);
    }
    return names;
  }

  // A property's value into `it` as a variant; false when there is none such.
  bool AppendProperty(DBusMessageIter* it, const AccessibleRef& node, std::string_view iface,
                      std::string_view property) {
    DBusMessageIter v;
    // Must be called once on each path that leads to the close at the end. The branches that
    // return false do so before opening, so `it` is left untouched for the caller.
    auto open = [&](const char* signature) {
      d.dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, signature, &v);
    };
    if (iface == kAccessible) {
      if (property == "Name") {
        open("s");
        Append(&v, tree.Name(node));
      } else if (property == "Description" || property == "HelpText" ||
                 property == "AccessibleId") {
        open("s");
        Append(&v, "");
      } else if (property == "Locale") {
        open("s");
        Append(&v, "");
      } else if (property == "Parent") {
        open("(so)");
        AppendParent(&v, node);
      } else if (property == "ChildCount") {
        open("i");
        AppendInt(&v, tree.ChildCount(node));
      } else {
        return false;
      }
    } else if (iface == kApplication && node == AccessibleTree::kRoot) {
      if (property == "ToolkitName") {
        open("s");
        Append(&v, "Kel Ini Manager toolkit");
      } else if (property == "Version") {
        open("s");
        Append(&v, "1");
      } else if (property == "AtspiVersion") {
        open("s");
        Append(&v, "2.1");
      } else if (property == "Id") {
        open("i");
        AppendInt(&v, id);
      } else {
        return false;
      }
    } else if (iface == kAction && property == "NActions") {
      open("i");
      AppendInt(&v, static_cast<int32_t>(tree.Actions(node).size()));
    } else {
      return false;
    }
    d.dbus_message_iter_close_container(it, &v);
    return true;
  }

  // Interfaces without a list here, such as Component, get an empty dictionary rather than an
  // error. A name added to a list also needs a branch in AppendProperty, because a dictionary
  // entry must have a value after its key.
  void AppendAllProperties(DBusMessageIter* it, const AccessibleRef& node, std::string_view iface) {
    static constexpr const char* kAccessibleProperties[] = {
        "Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "HelpText"};
    static constexpr const char* kApplicationProperties[] = {"ToolkitName", "Version",
                                                             "AtspiVersion", "Id"};
    static constexpr const char* kActionProperties[] = {"NActions"};
    std::vector<const char*> names;
    if (iface == kAccessible)
      names.assign(std::begin(kAccessibleProperties), std::end(kAccessibleProperties));
    if (iface == kApplication)
      names.assign(std::begin(kApplicationProperties), std::end(kApplicationProperties));
    if (iface == kAction) names.assign(std::begin(kActionProperties), std::end(kActionProperties));
    DBusMessageIter a;
    d.dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "{sv}", &a);
    for (const char* property : names) {
      DBusMessageIter e;
      d.dbus_message_iter_open_container(&a, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
      Append(&e, property);
      AppendProperty(&e, node, iface, property);
      d.dbus_message_iter_close_container(&a, &e);
    }
    d.dbus_message_iter_close_container(it, &a);
  }

  // ---- Reading ----
  struct Args {
    const DbusLibrary& d;
    DBusMessageIter it;
    bool ok;
    Args(const DbusLibrary& lib, DBusMessage* message) : d(lib) {
      ok = d.dbus_message_iter_init(message, &it) != 0;
    }
    bool String(std::string* out) {
      if (!ok || d.dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return false;
      const char* value = nullptr;
      d.dbus_message_iter_get_basic(&it, &value);
      *out = value != nullptr ? value : "";
      // Whether another argument follows does not affect this read, which has already succeeded;
      // it decides the next one.
      ok = d.dbus_message_iter_next(&it) != 0;
      return true;
    }
    bool Int(int32_t* out) {
      if (!ok) return false;
      const int type = d.dbus_message_iter_get_arg_type(&it);
      // Signed and unsigned are both taken, as both are four bytes wide. An unsigned value above
      // 2147483647 arrives negative, and the index checks then treat it as out of range.
      if (type != DBUS_TYPE_INT32 && type != DBUS_TYPE_UINT32) return false;
      d.dbus_message_iter_get_basic(&it, out);
      ok = d.dbus_message_iter_next(&it) != 0;
      return true;
    }
  };

  // Takes over the caller's reference, so a message must not be used after it was passed in. Null,
  // which libdbus returns when it runs out of memory, is ignored. Sending only queues the message;
  // the reads and writes in Dispatch push it out.
  void Send(DBusMessage* message) {
    if (message == nullptr) return;
    d.dbus_connection_send(connection, message, nullptr);
    d.dbus_message_unref(message);
  }
  void Error(DBusMessage* call, const char* name_text, const char* text) {
    Send(d.dbus_message_new_error(call, name_text, text));
  }

  // Answers one method call. Introspection and the cache come first because their paths need not
  // name a node; everything else must resolve to a node that exists. The reply is created up front
  // and filled by the handler for the interface, which returns false for what it does not know.
  // The caller keeps its reference to the call.
  void Handle(DBusMessage* call) {
    const char* path = d.dbus_message_get_path(call);
    const char* iface_c = d.dbus_message_get_interface(call);
    const char* member_c = d.dbus_message_get_member(call);
    if (path == nullptr || member_c == nullptr) return;
    // The interface is optional in a method call. Without one nothing below matches, and the
    // caller is told the method is unknown.
    const std::string_view iface = iface_c != nullptr ? iface_c : "";
    const std::string_view member = member_c;
    AccessibleRef node;
    if (iface == "org.freedesktop.DBus.Introspectable") {
      DBusMessage* reply = d.dbus_message_new_method_return(call);
      DBusMessageIter it;
      d.dbus_message_iter_init_append(reply, &it);
      Append(&it, "<node/>");
      Send(reply);
      return;
    }
    if (std::string_view(path) == "/org/a11y/atspi/cache" && member == "GetItems") {
      // Nothing is cached ahead: a reader asks for what it reads.
      DBusMessage* reply = d.dbus_message_new_method_return(call);
      DBusMessageIter it, a;
      d.dbus_message_iter_init_append(reply, &it);
      // Even an empty array has to carry its full element signature, so that the reader can check
      // the reply's type.
      d.dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", &a);
      d.dbus_message_iter_close_container(&it, &a);
      Send(reply);
      return;
    }
    // A well-formed path may still name something that has since closed, for a reader can hold on
    // to old references. The existence check comes before any handler questions the tree about the
    // node.
    if (!RefOf(path, &node) || !tree.Exists(node)) {
      Error(call, "org.freedesktop.DBus.Error.UnknownObject", "No such object");
      return;
    }
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    if (reply == nullptr) return;
    DBusMessageIter out;
    d.dbus_message_iter_init_append(reply, &out);
    Args in(d, call);
    bool answered = true;
    if (iface == kProperties) {
      std::string of, property;
      if (member == "Get" && in.String(&of) && in.String(&property)) {
        answered = AppendProperty(&out, node, of, property);
      } else if (member == "GetAll" && in.String(&of)) {
        AppendAllProperties(&out, node, of);
      } else if (member == "Set") {
        // The registry numbers the application (Id); nothing here reads it.
      } else {
        answered = false;
      }
    } else if (iface == kAccessible) {
      answered = HandleAccessible(member, node, in, &out);
    } else if (iface == kApplication) {
      if (member == "GetLocale") {
        Append(&out, "");
      } else {
        answered = false;
      }
    } else if (iface == kAction) {
      answered = HandleAction(member, node, in, &out);
    } else if (iface == kComponent) {
      answered = HandleComponent(member, node, in, &out);
    } else {
      answered = false;
    }
    if (!answered) {
      // The handler may have written part of an answer, so the reply is dropped whole and an error
      // is sent in its place. The caller thus gets one response, not two.
      d.dbus_message_unref(reply);
      Error(call, "org.freedesktop.DBus.Error.UnknownMethod", "Not supported");
      return;
    }
    Send(reply);
  }

  bool HandleAccessible(std::string_view member, const AccessibleRef& node, Args& in,
                        DBusMessageIter* out) {
    if (member == "GetChildAtIndex") {
      int32_t i = 0;
      if (!in.Int(&i)) return false;
      // An index outside the children gives the null reference, not an error. The tree is not
      // asked for a child in that case; the root is passed merely as a filler that AppendRef
      // ignores.
      const bool none = i < 0 || i >= tree.ChildCount(node);
      AppendRef(out, none ? AccessibleTree::kRoot : tree.Child(node, i), none);
    } else if (member == "GetChildren") {
      DBusMessageIter a;
      d.dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "(so)", &a);
      for (const AccessibleRef& child : tree.Children(node)) AppendRef(&a, child);
      d.dbus_message_iter_close_container(out, &a);
    } else if (member == "GetIndexInParent") {
      AppendInt(out, tree.IndexInParent(node));
    } else if (member == "GetRelationSet") {
      DBusMessageIter a;
      d.dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "(ua(so))", &a);
      d.dbus_message_iter_close_container(out, &a);
    } else if (member == "GetRole") {
      AppendUint(out, RoleOf(tree.Role(node)).number);
    } else if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
      Append(out, RoleOf(tree.Role(node)).name);
    } else if (member == "GetState") {
      AppendStates(out, node);
    } else if (member == "GetAttributes") {
      DBusMessageIter a;
      d.dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "{ss}", &a);
      d.dbus_message_iter_close_container(out, &a);
    } else if (member == "GetApplication") {
      AppendRef(out, AccessibleTree::kRoot);
    } else if (member == "GetInterfaces") {
      DBusMessageIter a;
      d.dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "s", &a);
      for (const char* iface : Interfaces(node)) Append(&a, iface);
      d.dbus_message_iter_close_container(out, &a);
    } else {
      return false;
    }
    return true;
  }

  // GetActions needs no argument and is answered first. The other methods all start with an
  // action's index, so a call without one is turned down as unsupported.
  bool HandleAction(std::string_view member, const AccessibleRef& node, Args& in,
                    DBusMessageIter* out) {
    const std::vector<std::string> actions = tree.Actions(node);
    if (member == "GetActions") {
      DBusMessageIter a;
      d.dbus_message_iter_open_container(out, DBUS_TYPE_ARRAY, "(sss)", &a);
      for (const std::string& action : actions) {
        DBusMessageIter s;
        d.dbus_message_iter_open_container(&a, DBUS_TYPE_STRUCT, nullptr, &s);
        Append(&s, action);
        Append(&s, "");
        Append(&s, action == "toggle" ? "space" : "");
        d.dbus_message_iter_close_container(&a, &s);
      }
      d.dbus_message_iter_close_container(out, &a);
      return true;
    }
    int32_t i = 0;
    if (!in.Int(&i)) return false;
    // An unknown index gives empty texts below, while DoAction leaves the check to the tree and
    // answers false if no event comes of it.
    const bool known = i >= 0 && i < static_cast<int32_t>(actions.size());
    if (member == "GetName" || member == "GetLocalizedName") {
      Append(out, known ? actions[size_t(i)] : std::string());
    } else if (member == "GetDescription") {
      Append(out, "");
    } else if (member == "GetKeyBinding") {
      Append(out, known && actions[size_t(i)] == "toggle" ? "space" : "");
    } else if (member == "DoAction") {
      BackendEvent event;
      // The action does not run here. The tree turns it into an event, which is handed to `post`,
      // and true means that it was queued, not that it has taken effect.
      const bool queued = tree.ActionEvent(node, i, &event);
      if (queued) post(event);
      AppendBool(out, queued);
    } else {
      return false;
    }
    return true;
  }

  bool HandleComponent(std::string_view member, const AccessibleRef& node, Args& in,
                       DBusMessageIter* out) {
    const Rect r = tree.ScreenExtents(node);
    if (member == "GetExtents") {
      DBusMessageIter s;
      d.dbus_message_iter_open_container(out, DBUS_TYPE_STRUCT, nullptr, &s);
      // One structure of four integers, whereas GetPosition and GetSize answer with two separate
      // integers; readers depend on that difference in the signature.
      for (int v : {r.left, r.top, r.width, r.height}) AppendInt(&s, v);
      d.dbus_message_iter_close_container(out, &s);
    } else if (member == "GetPosition" || member == "GetSize") {
      const bool position = member == "GetPosition";
      AppendInt(out, position ? r.left : r.width);
      AppendInt(out, position ? r.top : r.height);
    } else if (member == "Contains") {
      int32_t x = 0, y = 0;
      // Both coordinates must be present. The point is tested against the same screen rectangle
      // that GetExtents reports.
      if (!in.Int(&x) || !in.Int(&y)) return false;
      AppendBool(out, r.Contains({x, y}));
    } else if (member == "GetLayer") {
      AppendUint(out, node.part < 0 ? 7 : 3);  // a window's layer, else a widget's
    } else if (member == "GetMDIZOrder") {
      // libdbus reads as many bytes as the type code says, so the variable must really be 16 bits
      // wide.
      int16_t z = 0;
      d.dbus_message_iter_append_basic(out, DBUS_TYPE_INT16, &z);
    } else if (member == "GrabFocus") {
      // Focus is not moved on a reader's request, and false says so.
      AppendBool(out, false);
    } else if (member == "GetAlpha") {
      double alpha = 1.0;
      d.dbus_message_iter_append_basic(out, DBUS_TYPE_DOUBLE, &alpha);
    } else {
      return false;
    }
    return true;
  }

  // ---- Events ----
  // One AT-SPI event signal: siiva{sv}.
  void Signal(const AccessibleRef& node, const char* iface, const char* member, const char* kind,
              int32_t detail1, int32_t detail2,
              const std::function<void(DBusMessageIter*)>& value = nullptr) {
    // The path names the node the signal is about, so a listener learns the source from the
    // message header and not from the arguments.
    const std::string path = PathOf(node);
    DBusMessage* signal = d.dbus_message_new_signal(path.c_str(), iface, member);
    if (signal == nullptr) return;
    DBusMessageIter it;
    d.dbus_message_iter_init_append(signal, &it);
    Append(&it, kind);
    AppendInt(&it, detail1);
    AppendInt(&it, detail2);
    DBusMessageIter v;
    if (value) {
      // The callback writes the whole variant itself, exactly one, into the message. Without a
      // callback an integer 0 fills the place, since the signature demands a value. Callbacks run
      // before Signal returns, so they may refer to the caller's locals.
      value(&it);
    } else {
      d.dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "i", &v);
      AppendInt(&v, 0);
      d.dbus_message_iter_close_container(&it, &v);
    }
    DBusMessageIter props;
    d.dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &props);
    d.dbus_message_iter_close_container(&it, &props);
    Send(signal);
  }
  void RefValue(DBusMessageIter* it, const AccessibleRef& ref) {
    DBusMessageIter v;
    d.dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "(so)", &v);
    AppendRef(&v, ref);
    d.dbus_message_iter_close_container(it, &v);
  }

  void Notify(const AccessibleEvent& event) {
    using Type = AccessibleEvent::Type;
    constexpr const char* kObject = "org.a11y.atspi.Event.Object";
    constexpr const char* kWindow = "org.a11y.atspi.Event.Window";
    const AccessibleRef& node = event.node;
    switch (event.type) {
      case Type::kWindowShown:
      case Type::kWindowGone: {
        const bool shown = event.type == Type::kWindowShown;
        // A window's coming or going is told twice: by the root as a change among its children,
        // and by the window itself. The index is looked up only for a window that was shown; for
        // one that is gone 0 is sent.
        Signal(AccessibleTree::kRoot, kObject, "ChildrenChanged", shown ? "add" : "remove",
               shown ? tree.IndexInParent(node) : 0, 0,
               [&](DBusMessageIter* it) { RefValue(it, node); });
        Signal(node, kWindow, shown ? "Create" : "Destroy", "", 0, 0);
        break;
      }
      case Type::kActivated:
      case Type::kDeactivated: {
        const bool on = event.type == Type::kActivated;
        Signal(node, kObject, "StateChanged", "active", on, 0);
        Signal(node, kWindow, on ? "Activate" : "Deactivate", "", 0, 0);
        break;
      }
      case Type::kFocused:
        // For an item inside a list, the parent first announces which descendant is now active,
        // with the item's reference as the value. The focus signal then comes from the item
        // itself.
        if (node.item >= 0) {
          Signal(tree.Parent(node), kObject, "ActiveDescendantChanged", "", 0, 0,
                 [&](DBusMessageIter* it) { RefValue(it, node); });
        }
        Signal(node, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0);
        break;
      case Type::kStateChanged:
        // All rows are tried, so a change of kAccessibleEnabled goes out as two signals, "enabled"
        // and "sensitive", matching what AppendStates reports.
        for (const StateName& s : kStates) {
          if (s.state == event.state) Signal(node, kObject, "StateChanged", s.name, event.value, 0);
        }
        break;
      case Type::kNameChanged: {
        const std::string text = tree.Name(node);
        Signal(node, kObject, "PropertyChange", "accessible-name", 0, 0, [&](DBusMessageIter* it) {
          DBusMessageIter v;
          d.dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "s", &v);
          Append(&v, text);
          d.dbus_message_iter_close_container(it, &v);
        });
        break;
      }
      case Type::kChildrenChanged:
        // The root is left out because its children are windows, which the shown and gone events
        // already report. For another node the last child is named: with 3 children the index is 2
        // and the reference is item 2.
        if (node != AccessibleTree::kRoot) {
          const int count = tree.ChildCount(node);
          Signal(node, kObject, "ChildrenChanged", "add", count > 0 ? count - 1 : 0, 0,
                 [&](DBusMessageIter* it) {
                   RefValue(it, {node.window, node.part, count > 0 ? count - 1 : 0});
                 });
        }
        break;
    }
  }

  // Left out of the braces in Connect, so it starts at 0, and that is what the Id property
  // answers.
  int32_t id = 0;
};

// Returns null when libdbus is missing, the address is empty, or opening or registering fails; the
// caller then simply has no bridge. Registering must come before the unique name is read, for the
// bus assigns that name then, and every reference sent carries it.
std::unique_ptr<AtspiBridge> AtspiBridge::Connect(const std::string& address, AccessibleTree& tree,
                                                  PostAction post) {
  const DbusLibrary* d = Dbus();
  if (d == nullptr || address.empty()) return nullptr;
  DBusError error;
  d->dbus_error_init(&error);
  DBusConnection* connection = d->dbus_connection_open_private(address.c_str(), &error);
  if (connection == nullptr || !d->dbus_bus_register(connection, &error)) {
    d->dbus_error_free(&error);
    // Opening may have worked while registering failed, so the connection is released here; no
    // bridge exists yet to do it.
    if (connection != nullptr) {
      d->dbus_connection_close(connection);
      d->dbus_connection_unref(connection);
    }
    return nullptr;
  }
  d->dbus_connection_set_exit_on_disconnect(connection, false);
  int fd = -1;
  d->dbus_connection_get_unix_fd(connection, &fd);
  auto impl = std::unique_ptr<Impl>(
      new Impl{*d, connection, tree, std::move(post), d->dbus_bus_get_unique_name(connection)});
  // Into the desktop's tree: the registry's answer (the desktop as parent)
  // is read with the rest and needs nothing done.
  DBusMessage* embed =
      d->dbus_message_new_method_call(kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed");
  if (embed != nullptr) {
    DBusMessageIter it;
    d->dbus_message_iter_init_append(embed, &it);
    impl->AppendRef(&it, AccessibleTree::kRoot);
    impl->Send(embed);
  }
  // From here on the bridge owns the connection and closes it. A return added between creating
  // impl and this line would leave it open.
  std::unique_ptr<AtspiBridge> bridge(new AtspiBridge(std::move(impl), fd));
  tree.SetListener(bridge.get());
  // The window came up and took the focus before the bridge was there: a
  // screen reader running now hears it as if it had just happened.
  const AccessibleRef focus = tree.Focus();
  // The root stands for "nothing has the focus". Otherwise the window is activated first, then the
  // node gains the focused state, then it is announced as focused, from the outside in.
  if (focus != AccessibleTree::kRoot) {
    bridge->Notify({AccessibleEvent::Type::kActivated, {focus.window, -1, -1}});
    bridge->Notify({AccessibleEvent::Type::kStateChanged, focus, kAccessibleFocused, true});
    bridge->Notify({AccessibleEvent::Type::kFocused, focus});
  }
  bridge->Dispatch();
  return bridge;
}

AtspiBridge::AtspiBridge(std::unique_ptr<Impl> impl, int fd) : impl_(std::move(impl)), fd_(fd) {}

// The tree is told first, so that it cannot call a bridge that is going away; it must therefore
// still be alive here. The connection is private and has to be closed before it is released.
AtspiBridge::~AtspiBridge() {
  impl_->tree.SetListener(nullptr);
  impl_->d.dbus_connection_close(impl_->connection);
  impl_->d.dbus_connection_unref(impl_->connection);
}

// Answers waiting calls without blocking and returns false once the connection is lost, on which
// the caller drops the bridge. Replies queued in one round are written by the next, so the loop
// ends after a round that brought nothing in. Signals and replies that arrive are released unread.
bool AtspiBridge::Dispatch() {
  const DbusLibrary& d = impl_->d;
  // Until a read brings nothing more: what a write took in along with it is
  // answered too, so the wait that follows has nothing left behind.
  for (;;) {
    if (!d.dbus_connection_read_write(impl_->connection, 0)) return false;
    bool any = false;
    while (DBusMessage* message = d.dbus_connection_pop_message(impl_->connection)) {
      any = true;
      if (d.dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
        impl_->Handle(message);
      }
      d.dbus_message_unref(message);
    }
    if (!any) return true;
  }
}

void AtspiBridge::Notify(const AccessibleEvent& event) { impl_->Notify(event); }

void AtspiService::Serve(AccessibleTree* tree) {
  // The bridge's destructor still uses the tree, so null has to be passed in while the tree is
  // alive.
  if (tree == nullptr) bridge_.reset();
  tree_ = tree;
}

// Called before the event loop sleeps. It looks for the bus once, and later again when the
// property has changed, then answers what is pending. The result is the descriptor to wait on
// along with the display's, or -1 without a bridge. It may differ from call to call, since the
// bridge can be replaced or dropped here.
int AtspiService::BeforeWait(Display* display) {
  if (display != nullptr && tree_ != nullptr) {
    // An unset atom marks the first call that has both a display and a tree.
    if (bus_atom_ == None) {
      // Watched before the first look, so that no change after it is
      // missed. The events SDL selects on the root window on this
      // connection (its property changes among them, SDL 2.26) stay
      // selected.
      root_ = DefaultRootWindow(display);
      XWindowAttributes attributes;
      const long mask = XGetWindowAttributes(display, root_, &attributes)
                            ? attributes.your_event_mask
                            : NoEventMask;
      // XSelectInput replaces this client's whole mask for the window, so the bits already
      // selected are passed along with the new one.
      if ((mask & PropertyChangeMask) == 0) XSelectInput(display, root_, mask | PropertyChangeMask);
      bus_atom_ = XInternAtom(display, "AT_SPI_BUS", False);
      Look(display, true);
    } else if (bus_changed_) {
      Look(display, false);
    }
    // Cleared only once a look was possible; a change noted while there is no tree waits for a
    // later call.
    bus_changed_ = false;
  }
  if (bridge_ != nullptr && !bridge_->Dispatch()) bridge_.reset();
  return bridge_ != nullptr ? bridge_->Fd() : -1;
}

// Only notes that the property changed; the look itself waits for BeforeWait. Before the atom is
// known, nothing matches.
void AtspiService::TakeXEvent(const XEvent& event) {
  if (event.type == PropertyNotify && event.xproperty.window == root_ &&
      event.xproperty.atom == bus_atom_ && bus_atom_ != None) {
    bus_changed_ = true;
  }
}

// Decides whether the bridge stays, goes or is replaced. The first look may fall back on the
// session bus; later ones follow the display alone. If the same address is named again but the
// bridge has been lost, it connects anew.
void AtspiService::Look(Display* display, bool first) {
  std::string address = AccessibilityBusAddress(display, bus_atom_);
  if (!first) {
    // The same bus named again, while the bridge is on it.
    if (address == display_address_ && (bridge_ != nullptr || address.empty())) return;
    // The display names none now: the bus it named went with its launcher.
    // A bridge the session's launcher gave stays.
    if (address.empty() && !bridge_from_display_) {
      display_address_.clear();
      return;
    }
  }
  display_address_ = address;
  // The old bridge must go before the new one is made. Its destructor clears the tree's listener,
  // and if it ran after Connect it would cut off the new bridge.
  bridge_.reset();
  // Set before the fallback below, so it records whether the display itself gave the address. This
  // later decides whether a bridge survives the property's removal.
  bridge_from_display_ = !address.empty();
  if (first && address.empty()) address = AccessibilityBusAddressFromSession();
  if (address.empty()) return;
  // The callback keeps a pointer to this service, which owns the bridge, so the service must stay
  // where it is while a bridge exists. The actions are stored here and not in the bridge, so they
  // outlast a bridge that is dropped.
  bridge_ = AtspiBridge::Connect(address, *tree_,
                                 [this](const BackendEvent& event) { actions_.push_back(event); });
}

// Hands out the queued actions one at a time, oldest first. When there are none it returns false
// and leaves `event` as it was.
bool AtspiService::TakeAction(BackendEvent* event) {
  if (actions_.empty()) return false;
  *event = actions_.front();
  actions_.pop_front();
  return true;
}

}  // namespace toolkit
