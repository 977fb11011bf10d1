// SPDX-License-Identifier: MIT
#include "toolkit/accessibility.h"

#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/check_list_box.h"
#include "toolkit/error_box.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/text_codec.h"

namespace toolkit {
namespace {

// Encodes each code point in one to four bytes by its size. U+20AC takes the three-byte branch:
// 0xE0 | 2, then 0x80 | 2, then 0x80 | 0x2C, which gives E2 82 AC.
std::string Utf8(const std::u32string& text) {
  std::string out;
  // One byte per character is exact for ASCII text; anything longer makes the string grow past
  // this.
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A label's text as drawn: a single "&" dropped, "&&" one "&".
std::string LabelText(const std::string& caption) {
  std::u32string text;
  const std::u32string decoded = DecodeForDisplay(caption);
  for (size_t i = 0; i < decoded.size(); ++i) {
    // "Save && &Exit" reads as "Save & Exit": the pair yields one "&" and the extra increment
    // skips its second half, while a lone "&", even the last character, yields nothing.
    if (decoded[i] == U'&') {
      if (i + 1 < decoded.size() && decoded[i + 1] == U'&') {
        text += U'&';
        ++i;
      }
      continue;
    }
    text += decoded[i];
  }
  return Utf8(text);
}

// Null in gives null out, so callers can pass ControlOf's result unchecked and treat "no control"
// and "not a list" alike.
const TCheckListBox* AsList(const TControl* control) {
  return dynamic_cast<const TCheckListBox*>(control);
}

// What of the list the tree tells: every entry's tick.
std::vector<bool> Ticks(const TCheckListBox& list) {
  std::vector<bool> ticks(static_cast<size_t>(list.Items.Count()));
  for (int i = 0; i < list.Items.Count(); ++i) ticks[static_cast<size_t>(i)] = list.Checked(i);
  return ticks;
}

}  // namespace

// A hidden form counts as absent here, so a reference kept from before it was hidden stops
// resolving in every method that starts from this one.
TForm* AccessibleTree::FormOf(const AccessibleRef& node) const {
  TForm* form = application_.FormOf(node.window);
  return form != nullptr && form->Visible() ? form : nullptr;
}

// Null for the form itself (part -1) and also for a painted part, whose number starts at the
// number of controls. Callers therefore test for painted parts separately.
TControl* AccessibleTree::ControlOf(const AccessibleRef& node) const {
  TForm* form = FormOf(node);
  if (form == nullptr || node.part < 0) return nullptr;
  const auto& controls = form->Controls();
  return node.part < static_cast<int>(controls.size()) ? controls[size_t(node.part)].get()
                                                       : nullptr;
}

// Numbers are positions in Controls(), not positions in this result, so skipped controls leave
// gaps. With 6 controls, of which 1 and 4 are shown labels, and two painted parts, the result is
// 1, 4, 6, 7.
std::vector<int> AccessibleTree::Parts(const TForm& form) const {
  std::vector<int> parts;
  const auto& controls = form.Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const TControl* control = controls[i].get();
    if (!control->Visible()) continue;
    // Other kinds of control are left out of the tree, but they still use up their index, so the
    // numbers of the parts after them don't depend on what is shown.
    if (dynamic_cast<const TLabel*>(control) != nullptr || AsList(control) != nullptr) {
      parts.push_back(static_cast<int>(i));
    }
  }
  for (size_t i = 0; i < form.PaintedParts().size(); ++i) {
    parts.push_back(static_cast<int>(controls.size() + i));
  }
  return parts;
}

// The gate for references that may be stale: a bridge can hold one while its window closes or its
// list shrinks. Methods that index by part or item rely on this check first.
bool AccessibleTree::Exists(const AccessibleRef& node) const {
  if (node == kRoot) return true;
  const TForm* form = FormOf(node);
  if (form == nullptr || node.part < -1 || node.item < -1) return false;
  // A reference with no part but an item index names nothing, so it is refused.
  if (node.part < 0) return node.item < 0;
  const std::vector<int> parts = Parts(*form);
  if (std::ranges::count(parts, node.part) == 0) return false;
  if (node.item < 0) return true;
  // Only a check list has items; a label or painted part with an item index gets a null list here
  // and does not exist.
  const TCheckListBox* list = AsList(ControlOf(node));
  return list != nullptr && node.item < list->Items.Count();
}

int AccessibleTree::ChildCount(const AccessibleRef& node) const {
  if (!Exists(node)) return 0;
  if (node == kRoot) {
    int shown = 0;
    // Each shown form adds 1 through the bool. A form without a window handle is skipped, since a
    // reference to it could not be told apart by window.
    for (const TForm* form : application_.Forms()) shown += form->Visible() && form->Handle() != 0;
    return shown;
  }
  if (node.part < 0) return static_cast<int>(Parts(*FormOf(node)).size());
  if (node.item >= 0) return 0;
  const TCheckListBox* list = AsList(ControlOf(node));
  return list != nullptr ? list->Items.Count() : 0;
}

AccessibleRef AccessibleTree::Child(const AccessibleRef& node, int i) const {
  if (i < 0 || i >= ChildCount(node)) return kRoot;
  if (node == kRoot) {
    for (const TForm* form : application_.Forms()) {
      // The countdown runs only for forms that pass the first two tests, because && stops early.
      // So i counts shown forms, in the same order and by the same test as ChildCount.
      if (form->Visible() && form->Handle() != 0 && i-- == 0) return {form->Handle(), -1, -1};
    }
    return kRoot;
  }
  // Turns a position among the shown parts into a part number: with parts 1, 4, 6, child 1 is part
  // 4.
  if (node.part < 0) return {node.window, Parts(*FormOf(node))[size_t(i)], -1};
  return {node.window, node.part, i};
}

std::vector<AccessibleRef> AccessibleTree::Children(const AccessibleRef& node) const {
  std::vector<AccessibleRef> children;
  const int count = ChildCount(node);  // 0 for what is not there
  if (count == 0) return children;
  // Works out the parts once for the whole form; going through Child would rebuild them for every
  // single child.
  if (node != kRoot && node.part < 0) {
    for (int part : Parts(*FormOf(node))) children.push_back({node.window, part, -1});
    return children;
  }
  if (node == kRoot) {
    for (int i = 0; i < count; ++i) children.push_back(Child(node, i));
    return children;
  }
  // A list's entries, as many as there are.
  children.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) children.push_back({node.window, node.part, i});
  return children;
}

// Works from the shape of the reference alone, without asking whether the node is there, so it
// also answers for one that has gone.
AccessibleRef AccessibleTree::Parent(const AccessibleRef& node) const {
  if (node == kRoot || node.part < 0) return kRoot;
  if (node.item < 0) return {node.window, -1, -1};
  return {node.window, node.part, -1};
}

int AccessibleTree::IndexInParent(const AccessibleRef& node) const {
  if (node == kRoot || !Exists(node)) return -1;
  // An entry's item index is already its position, so the list's children need not be built and
  // searched.
  if (node.item >= 0) return node.item;
  // For a part, the part number is not the position, because controls outside the tree leave gaps;
  // the siblings have to be searched.
  const std::vector<AccessibleRef> siblings = Children(Parent(node));
  const auto it = std::ranges::find(siblings, node);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// Does not check that the node exists: an unknown form reads as a dialog and an unknown part as a
// label. Callers that may hold a stale reference ask Exists first, as Actions does.
AccessibleRole AccessibleTree::Role(const AccessibleRef& node) const {
  if (node == kRoot) return AccessibleRole::kApplication;
  if (node.part < 0) {
    return dynamic_cast<const TErrorBox*>(FormOf(node)) != nullptr ? AccessibleRole::kAlert
                                                                   : AccessibleRole::kDialog;
  }
  if (node.item >= 0) return AccessibleRole::kCheckBox;
  if (const TForm* form = FormOf(node)) {
    // Negative for a real control, otherwise the index among the painted parts: part 7 on a form
    // with 6 controls is painted part 1.
    const int painted = node.part - static_cast<int>(form->Controls().size());
    if (painted >= 0 && painted < static_cast<int>(form->PaintedParts().size())) {
      return form->PaintedParts()[size_t(painted)].kind == PaintedPart::Kind::kButton
                 ? AccessibleRole::kPushButton
                 : AccessibleRole::kLabel;
    }
  }
  return AsList(ControlOf(node)) != nullptr ? AccessibleRole::kList : AccessibleRole::kLabel;
}

std::string AccessibleTree::Name(const AccessibleRef& node) const {
  if (node == kRoot) return Utf8(DecodeForDisplay(application_.Title()));
  const TForm* form = FormOf(node);
  if (form == nullptr) return {};
  if (node.part < 0) {
    // The window's title: the main form's is the application's.
    return Utf8(
        DecodeForDisplay(form == application_.MainForm() ? application_.Title() : form->Caption()));
  }
  const int painted = node.part - static_cast<int>(form->Controls().size());
  if (painted >= 0 && painted < static_cast<int>(form->PaintedParts().size())) {
    return Utf8(DecodeForDisplay(form->PaintedParts()[size_t(painted)].name));
  }
  const TControl* control = ControlOf(node);
  if (const TCheckListBox* list = AsList(control)) {
    // A list itself has no name, only its entries do; an index past the end, from an entry since
    // removed, also gives an empty string.
    if (node.item < 0 || node.item >= list->Items.Count()) return {};
    return Utf8(DecodeForDisplay(list->Items[node.item]));
  }
  if (const auto* label = dynamic_cast<const TLabel*>(control)) return LabelText(label->Caption());
  return {};
}

// Starts from what the form gives all its parts and adds to it by kind. Enabled comes from the
// form alone, so everything in a disabled window reads as disabled together.
uint32_t AccessibleTree::States(const AccessibleRef& node) const {
  if (!Exists(node)) return 0;
  if (node == kRoot) return kAccessibleEnabled | kAccessibleVisible | kAccessibleShowing;
  const TForm* form = FormOf(node);
  uint32_t states = kAccessibleVisible | kAccessibleShowing;
  if (form->Enabled()) states |= kAccessibleEnabled;
  if (node.part < 0) {
    if (form->Active()) states |= kAccessibleActive;
    // An error box is reported as modal whether or not the form's own modal flag is set.
    if (form->Modal() || dynamic_cast<const TErrorBox*>(form) != nullptr)
      states |= kAccessibleModal;
    return states;
  }
  const TCheckListBox* list = AsList(ControlOf(node));
  // Labels and painted parts stop here: neither takes the focus or a tick.
  if (list == nullptr) return states;
  if (node.item < 0) {
    states |= kAccessibleFocusable;
    // The list carries the focus only while no entry is selected; otherwise the selected entry
    // does. Focus() makes the same choice, and the two must agree.
    if (list->Focused() && list->ItemIndex() < 0) states |= kAccessibleFocused;
    return states;
  }
  // Showing is taken away first, since the form being on screen does not mean this entry's row is;
  // the next test gives it back.
  states = (states & ~kAccessibleShowing) | kAccessibleSelectable | kAccessibleFocusable |
           kAccessibleCheckable;
  // The extra 1 takes in the row after the VisibleRows() ones. With TopIndex 4 and 10 visible
  // rows, entries 4 to 14 count as showing and 15 does not.
  if (node.item >= list->TopIndex() && node.item < list->TopIndex() + list->VisibleRows() + 1) {
    states |= kAccessibleShowing;
  }
  if (list->Checked(node.item)) states |= kAccessibleChecked;
  if (list->ItemIndex() == node.item) {
    states |= kAccessibleSelected;
    if (list->Focused()) states |= kAccessibleFocused;
  }
  return states;
}

// Finds the rectangle in the form's own units, then multiplies by the pixel scale. The form's Left
// and Top are added unscaled: at scale 2, a control at 16 in a form at 100 starts at 132.
Rect AccessibleTree::ScreenExtents(const AccessibleRef& node) const {
  const TForm* form = FormOf(node);
  if (form == nullptr || !Exists(node)) return {};
  const int scale = application_.GetBackend().PixelScale();
  Rect client{0, 0, form->ClientWidth(), form->ClientHeight()};
  if (node.part >= 0) {
    const int painted = node.part - static_cast<int>(form->Controls().size());
    if (painted >= 0) {
      // Indexing needs no range check, because Exists has already found this part among those of
      // the form.
      client = form->PaintedParts()[size_t(painted)].rect;
    } else if (const TControl* control = ControlOf(node)) {
      client = control->BoundsRect();
      const TCheckListBox* list = AsList(control);
      if (list != nullptr && node.item >= 0) {
        const Rect rows = list->RowsRect();
        // Rows are placed relative to the first one shown, so an entry scrolled above the top gets
        // a position above the list's rows: entry 2 with TopIndex 5 lies three row heights higher.
        client = {client.left + rows.left,
                  client.top + rows.top + (node.item - list->TopIndex()) * list->ItemHeight(),
                  rows.width, list->ItemHeight()};
      }
    }
  }
  return {form->Left() + client.left * scale, form->Top() + client.top * scale,
          client.width * scale, client.height * scale};
}

AccessibleRef AccessibleTree::Focus() const {
  const TForm* form = application_.ActiveForm();
  if (form == nullptr || !form->Visible() || form->Handle() == 0) return kRoot;
  const TControl* active = form->ActiveControl();
  const auto& controls = form->Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].get() != active) continue;
    const TCheckListBox* list = AsList(active);
    // An active control that is not a check list is no focusable object of the tree, so the form
    // stands for it.
    if (list == nullptr) break;
    // With nothing selected ItemIndex is -1, which makes this a reference to the list itself.
    return {form->Handle(), static_cast<int>(i), list->ItemIndex()};
  }
  return {form->Handle(), -1, -1};
}

std::vector<std::string> AccessibleTree::Actions(const AccessibleRef& node) const {
  // A node that is gone is treated as the application, which has no actions, so Role is never
  // asked about it.
  switch (Exists(node) ? Role(node) : AccessibleRole::kApplication) {
    case AccessibleRole::kCheckBox:
      return {"toggle"};
    case AccessibleRole::kPushButton:
      return {"press"};
    default:
      return {};
  }
}

bool AccessibleTree::ActionEvent(const AccessibleRef& node, int action, BackendEvent* event) const {
  // Actions is empty for a node that is gone, so this also refuses stale references, and *event is
  // then left untouched.
  if (action < 0 || action >= static_cast<int>(Actions(node).size())) return false;
  *event = BackendEvent{.type = BackendEvent::Type::kAccessibleAction, .window = node.window};
  event->part = node.part;
  event->item = node.item;
  event->action = action;
  return true;
}

// Runs when the event is handled, not when it was made, so the list may have changed or been
// disabled in between. Everything is checked again, and an action that no longer fits is dropped
// silently.
void AccessibleTree::Perform(TForm& form, const BackendEvent& event) {
  const auto& controls = form.Controls();
  const int painted = event.part - static_cast<int>(controls.size());
  // With painted below 0 the part is a valid control index. A part of -1 fails the first test and
  // is turned away by the range check after this block.
  if (event.part >= 0 && painted < 0) {
    // An entry's toggle: selected, shown, and Space on it.
    auto* list = dynamic_cast<TCheckListBox*>(controls[size_t(event.part)].get());
    if (list == nullptr || !list->Visible() || !list->Enabled() || event.item < 0 ||
        event.item >= list->Items.Count()) {
      return;
    }
    // The order matters: Space acts on the selected entry, so the selection has to move before the
    // key is sent.
    list->SetItemIndex(event.item);
    list->EnsureVisible(event.item);
    list->KeyDown(Key::kSpace, 0);
    return;
  }
  if (painted < 0 || painted >= static_cast<int>(form.PaintedParts().size())) return;
  const PaintedPart& part = form.PaintedParts()[size_t(painted)];
  if (part.kind != PaintedPart::Kind::kButton) return;
  // A press: the pointer comes to the button's centre, the left button goes
  // down and up there.
  using Type = BackendEvent::Type;
  // Coordinates are in the form's own units, without the pixel scale. A button at left 300 and 40
  // wide is pressed at x 320.
  BackendEvent pointer{.window = form.Handle(),
                       .x = part.rect.left + part.rect.width / 2,
                       .y = part.rect.top + part.rect.height / 2};
  // The move comes first so the form sees the pointer over the button before it goes down. Only
  // the press carries the left button in its shift state.
  for (auto [type, shift] :
       {std::pair{Type::kMouseMove, 0u}, std::pair{Type::kMouseDown, uint32_t{kLeftButton}},
        std::pair{Type::kMouseUp, 0u}}) {
    pointer.type = type;
    pointer.shift = shift;
    form.HandleEvent(pointer);
  }
}

// Records the present state without sending anything, so the first Sync reports only what changes
// after this call.
void AccessibleTree::SetListener(AccessibleListener* listener) {
  listener_ = listener;
  told_ = Take();
  told_focus_ = Focus();
}

// Holds copies, not pointers to forms, so Sync can still describe a window whose form has since
// been destroyed.
AccessibleTree::Snapshot AccessibleTree::Take() const {
  Snapshot snapshot;
  for (const TForm* form : application_.Forms()) {
    if (!form->Visible() || form->Handle() == 0) continue;
    const AccessibleRef ref{form->Handle(), -1, -1};
    FormState& state = snapshot[form->Handle()];
    state.name = Name(ref);
    state.states = States(ref);
    for (int part : Parts(*form)) {
      const AccessibleRef child{form->Handle(), part, -1};
      if (const TCheckListBox* list = AsList(ControlOf(child))) {
        // Counts and ticks are filled together for each list; Sync relies on that when it looks up
        // the ticks of any part that has a count.
        state.counts[part] = list->Items.Count();
        state.checked[part] = Ticks(*list);
      } else if (part < static_cast<int>(form->Controls().size())) {
        state.names[part] = Name(child);
      }
    }
  }
  return snapshot;
}

// Compares a fresh snapshot with the one last told and sends the differences, so several changes
// between two calls are heard as one: an entry ticked and unticked again causes no event.
void AccessibleTree::Sync() {
  if (listener_ == nullptr) return;
  using Type = AccessibleEvent::Type;
  Snapshot now = Take();
  bool forms_changed = false;
  // Gone first, then changed, then new: a box that replaces a window is
  // heard after the window went.
  for (const auto& [window, was] : told_) {
    if (now.count(window) != 0) continue;
    forms_changed = true;
    // A window that was active is told as deactivated before it is told as gone, while the
    // listener still knows it.
    if (was.states & kAccessibleActive) Tell({Type::kDeactivated, {window, -1, -1}});
    Tell({Type::kWindowGone, {window, -1, -1}});
  }
  for (const auto& [window, is] : now) {
    const AccessibleRef ref{window, -1, -1};
    const auto old = told_.find(window);
    if (old == told_.end()) {
      forms_changed = true;
      Tell({Type::kWindowShown, ref});
      if (is.states & kAccessibleActive) Tell({Type::kActivated, ref});
      // A new window has no earlier state to compare with; the listener reads its contents from
      // the tree.
      continue;
    }
    const FormState& was = old->second;
    if (was.name != is.name) Tell({Type::kNameChanged, ref});
    // Active is left out because it has events of its own, just below.
    for (AccessibleState s : {kAccessibleEnabled, kAccessibleModal}) {
      if ((was.states & s) != (is.states & s)) {
        Tell({Type::kStateChanged, ref, s, (is.states & s) != 0});
      }
    }
    if ((was.states & kAccessibleActive) != (is.states & kAccessibleActive)) {
      Tell({is.states & kAccessibleActive ? Type::kActivated : Type::kDeactivated, ref});
    }
    for (const auto& [part, name] : is.names) {
      const auto before = was.names.find(part);
      // A label that was not in the last snapshot has no old text, so it causes no name event.
      if (before != was.names.end() && before->second != name) {
        Tell({Type::kNameChanged, {window, part, -1}});
      }
    }
    for (const auto& [part, count] : is.counts) {
      const auto before = was.counts.find(part);
      if (before != was.counts.end() && before->second != count) {
        Tell({Type::kChildrenChanged, {window, part, -1}});
      }
      const auto ticks = was.checked.find(part);
      if (ticks == was.checked.end()) continue;
      const std::vector<bool>& old_ticks = ticks->second;
      const std::vector<bool>& new_ticks = is.checked.at(part);
      // Ticks are compared by position over the entries both snapshots have. Going from 3 entries
      // to 5 compares 0 to 2; the two added ones are covered by the children event.
      const size_t common = std::min(old_ticks.size(), new_ticks.size());
      for (size_t i = 0; i < common; ++i) {
        if (old_ticks[i] != new_ticks[i]) {
          Tell({Type::kStateChanged,
                {window, part, static_cast<int>(i)},
                kAccessibleChecked,
                new_ticks[i]});
        }
      }
    }
  }
  // Sent once, after all the windows, however many came or went.
  if (forms_changed) Tell({Type::kChildrenChanged, kRoot});
  const AccessibleRef focus = Focus();
  if (focus != told_focus_) {
    // The old focus may have vanished with its window or entry; a lost focus is told only for an
    // object that is still there.
    if (Exists(told_focus_) && told_focus_ != kRoot) {
      Tell({Type::kStateChanged, told_focus_, kAccessibleFocused, false});
    }
    if (focus != kRoot) {
      // The old object loses the focus before the new one gains it, so a listener does not see two
      // focused objects at once.
      Tell({Type::kStateChanged, focus, kAccessibleFocused, true});
      Tell({Type::kFocused, focus});
    }
    told_focus_ = focus;
  }
  // Replaced only at the end, since the loops above compare against the old snapshot throughout.
  told_ = std::move(now);
}

}  // namespace toolkit
