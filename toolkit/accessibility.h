// SPDX-License-Identifier: MIT
// The program as assistive technology sees it, written once for every form:
// a tree of accessible objects with roles, names, states and actions, and the
// events that tell a screen reader what changed. A backend's bridge (AT-SPI on
// Linux, Active Accessibility on Windows) translates it; nothing here speaks
// to an OS.
//
// The tree: the application; under it each shown form, a dialog (the error
// box an alert) named by its window's title; under a form its visible labels
// (text), its check lists (a list whose entries are check boxes) and the
// texts and push buttons painted into its pictures (PaintedPart), in that
// order. Actions do what a key or the pointer does: an entry's toggle is
// Space on it once it is selected; a button's press is a left click at its
// centre. They arrive as a BackendEvent of type kAccessibleAction, so they
// run from the message loop like any input (a disabled window drops them).
#ifndef KELINI_TOOLKIT_ACCESSIBILITY_H_
#define KELINI_TOOLKIT_ACCESSIBILITY_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/geometry.h"

namespace toolkit {

class TApplication;
class TControl;
class TForm;

enum class AccessibleRole { kApplication, kDialog, kAlert, kLabel, kList, kCheckBox, kPushButton };

enum AccessibleState : uint32_t {
  kAccessibleEnabled = 1,  // takes input (not in a window a modal showing disabled)
  kAccessibleVisible = 2,
  kAccessibleShowing = 4,  // on screen now (an entry: in the rows shown)
  kAccessibleFocusable = 8,
  kAccessibleFocused = 16,
  kAccessibleSelectable = 32,
  kAccessibleSelected = 64,
  kAccessibleCheckable = 128,
  kAccessibleChecked = 256,
  kAccessibleActive = 512,  // a form with the keyboard focus
  kAccessibleModal = 1024,
};

// One object of the tree. The application is {0, -1, -1}; a form is its
// window's handle with part -1; a part of it is its index among the form's
// controls, or the number of controls plus its index among the painted
// parts; an entry of a check list also has its item index.
struct AccessibleRef {
  WindowHandle window = 0;
  int part = -1;
  int item = -1;
  friend auto operator<=>(const AccessibleRef&, const AccessibleRef&) = default;
};

struct AccessibleEvent {
  enum class Type {
    kWindowShown,      // a form came on screen (window)
    kWindowGone,       // a form left the screen or was destroyed (window)
    kActivated,        // a form took the keyboard focus
    kDeactivated,      // and lost it
    kFocused,          // the object that has the keyboard focus changed (node)
    kStateChanged,     // state of node became value
    kNameChanged,      // node's name (a label's text)
    kChildrenChanged,  // the number of entries of a list, or forms of the application
  };
  Type type = Type::kFocused;
  AccessibleRef node;
  AccessibleState state = kAccessibleEnabled;
  bool value = false;
};

class AccessibleListener {
 public:
  virtual ~AccessibleListener() = default;
  virtual void Notify(const AccessibleEvent& event) = 0;
};

class AccessibleTree {
 public:
  static constexpr AccessibleRef kRoot{};

  explicit AccessibleTree(TApplication& application) : application_(application) {}
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  // Whether `node` names an object that is there now.
  bool Exists(const AccessibleRef& node) const;
  int ChildCount(const AccessibleRef& node) const;
  // The i-th child, or kRoot when there is none such.
  AccessibleRef Child(const AccessibleRef& node, int i) const;
  std::vector<AccessibleRef> Children(const AccessibleRef& node) const;
  AccessibleRef Parent(const AccessibleRef& node) const;
  int IndexInParent(const AccessibleRef& node) const;

  AccessibleRole Role(const AccessibleRef& node) const;
  // UTF-8, as the screen shows it.
  std::string Name(const AccessibleRef& node) const;
  uint32_t States(const AccessibleRef& node) const;
  // In the screen's pixels; empty for the application.
  Rect ScreenExtents(const AccessibleRef& node) const;
  // The object with the keyboard focus: the selected entry of the focused
  // list, or the list while none is selected; else the active form. kRoot
  // when the program has no focus.
  AccessibleRef Focus() const;

  // The names of the node's actions: "toggle" for an entry, "press" for a
  // button, none for the rest.
  std::vector<std::string> Actions(const AccessibleRef& node) const;
  // The event a bridge queues for action `action` of `node`; false when the
  // node has no such action.
  bool ActionEvent(const AccessibleRef& node, int action, BackendEvent* event) const;
  // Runs the action an event of kAccessibleAction asks for, on `form`, the
  // form whose window it names (the form's event handling calls it).
  static void Perform(TForm& form, const BackendEvent& event);

  // The bridge that hears the events, or none (then Sync does nothing and
  // costs nothing). Setting one takes the tree as it is now as told.
  void SetListener(AccessibleListener* listener);
  bool Listening() const { return listener_ != nullptr; }
  // Tells the listener what changed since it was last told: the application
  // calls it whenever it has painted and before it waits.
  void Sync();

 private:
  // What was last told of one shown form.
  struct FormState {
    std::string name;
    uint32_t states = 0;
    std::map<int, std::string> names;          // labels' texts, by part
    std::map<int, int> counts;                 // lists' entries, by part
    std::map<int, std::vector<bool>> checked;  // lists' ticks, by part
  };
  using Snapshot = std::map<WindowHandle, FormState>;

  TForm* FormOf(const AccessibleRef& node) const;
  TControl* ControlOf(const AccessibleRef& node) const;
  // The parts a form shows, in the tree's order.
  std::vector<int> Parts(const TForm& form) const;
  Snapshot Take() const;
  void Tell(const AccessibleEvent& event) { listener_->Notify(event); }

  TApplication& application_;
  AccessibleListener* listener_ = nullptr;
  Snapshot told_;
  AccessibleRef told_focus_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_ACCESSIBILITY_H_
