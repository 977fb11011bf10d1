// SPDX-License-Identifier: MIT
// A screen reader's view of Kelini.exe through Active Accessibility, as NVDA
// takes it: the main window's client object (AccessibleObjectFromWindow), its
// children, their names, roles and states, the list's entries; then the
// default actions: the first entry's toggle, heard as a state change
// (SetWinEventHook) whose object (AccessibleObjectFromEvent) is that entry,
// and the OK button's press (which saves and ends the program). Prints what it reads; exits 1 at
// the first difference from what it is told to expect.
//   msaa_client.exe NAME=TICK...      (TICK 1 or 0, the entries in order)
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives another program's window through IAccessible and compares each answer with the command
// line. The main function finds the window, walks the form's children to pick out the labels, the
// list and the OK button, then checks the list's entries against the arguments. Before it toggles
// the first entry it sets an event hook; OnWinEvent stores each event as a Heard in state_changes,
// and main later turns these back into accessible objects. The hook delivers only while this
// thread handles messages, so the waits after the toggle go through Pump. OK comes last, because
// it ends the program under test.
struct Heard {
  HWND hwnd;
  LONG object;
  LONG child;
};
std::vector<Heard> state_changes;

// Windows calls this on the thread that set the hook, while it retrieves messages. It only records
// the ids; main looks up the object later.
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  state_changes.push_back({hwnd, object, child});
}

// Handles this thread's messages (the hook's calls come through them) for
// about `ms` milliseconds.
void Pump(int ms) {
  const DWORD end = GetTickCount() + DWORD(ms);
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
}

int Fail(const char* what) {
  std::printf("FAIL: %s\n", what);
  std::fflush(stdout);
  return 1;
}

// IAccessible takes its target as a VT_I4 variant: CHILDID_SELF, which is 0, means the object
// itself, and children count from 1.
VARIANT Child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// A failed call and a missing name both give "", so callers see them as a mismatch. The BSTR
// belongs to the caller and is freed here.
std::string Name(IAccessible* acc, LONG id) {
  BSTR name = nullptr;
  if (acc->get_accName(Child(id), &name) != S_OK || name == nullptr) return "";
  char out[1024] = "";
  WideCharToMultiByte(CP_UTF8, 0, name, -1, out, sizeof out, nullptr, nullptr);
  SysFreeString(name);
  return out;
}

// Role and state getters share this signature, so one function serves both. A failure, or a value
// that is no VT_I4, gives -1, which equals none of the roles main compares with.
LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* acc,
            LONG id) {
  VARIANT v;
  VariantInit(&v);
  if ((acc->*get)(Child(id), &v) != S_OK || v.vt != VT_I4) return -1;
  return v.lVal;
}
LONG Role(IAccessible* acc, LONG id) { return Number(&IAccessible::get_accRole, acc, id); }
LONG State(IAccessible* acc, LONG id) { return Number(&IAccessible::get_accState, acc, id); }

// The child object of `acc` with id `id` (1-based), or null.
IAccessible* ChildObject(IAccessible* acc, LONG id) {
  IDispatch* dispatch = nullptr;
  if (acc->get_accChild(Child(id), &dispatch) != S_OK || dispatch == nullptr) return nullptr;
  IAccessible* child = nullptr;
  // QueryInterface adds a reference of its own, so the dispatch pointer can be released and the
  // caller owns the result.
  dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child));
  dispatch->Release();
  return child;
}

}  // namespace

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND main_window = nullptr;
  // Up to 200 tries 50 ms apart, about ten seconds for the program to start.
  for (int i = 0; i < 200 && main_window == nullptr; ++i) {
    main_window = FindWindowA("KelIniForm", "Kel Ini Manager");
    if (main_window == nullptr) Sleep(50);
  }
  if (main_window == nullptr) return Fail("no main window");
  IAccessible* form = nullptr;
  HRESULT hr = AccessibleObjectFromWindow(main_window, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&form));
  if (hr != S_OK || form == nullptr) {
    std::printf("AccessibleObjectFromWindow: 0x%08lx\n", static_cast<unsigned long>(hr));
    return Fail("no accessible object for the main window");
  }
  std::printf("form role=%ld name=%s\n", Role(form, CHILDID_SELF),
              Name(form, CHILDID_SELF).c_str());
  if (Role(form, CHILDID_SELF) != ROLE_SYSTEM_DIALOG) return Fail("the form is no dialog");
  if (Name(form, CHILDID_SELF) != "Kel Ini Manager") return Fail("the form's name");
  LONG count = 0;
  if (form->get_accChildCount(&count) != S_OK) return Fail("get_accChildCount of the form");
  std::printf("children=%ld\n", count);

  IAccessible* list = nullptr;
  LONG ok_id = 0;
  std::vector<std::string> labels;
  for (LONG id = 1; id <= count; ++id) {
    const LONG role = Role(form, id);
    const std::string name = Name(form, id);
    std::printf("child %ld role=%ld name=%s\n", id, role, name.c_str());
    if (role == ROLE_SYSTEM_STATICTEXT) labels.push_back(name);
    if (role == ROLE_SYSTEM_LIST) list = ChildObject(form, id);
    if (role == ROLE_SYSTEM_PUSHBUTTON && name == "OK") ok_id = id;
  }
  // Labels were collected in child order, so this checks their order as well. The middle one shows
  // the number of entries: "2" for two arguments.
  const std::vector<std::string> want_labels{"KEL Files...", std::to_string(argc - 1),
                                             "Check the ones you want mounted."};
  if (labels != want_labels) return Fail("the labels");
  if (list == nullptr) return Fail("no list object");
  if (ok_id == 0) return Fail("no OK button");

  LONG entries = 0;
  if (list->get_accChildCount(&entries) != S_OK || entries != argc - 1) {
    return Fail("the list's entry count");
  }
  for (LONG i = 1; i <= entries; ++i) {
    const std::string name = Name(list, i);
    const bool checked = (State(list, i) & STATE_SYSTEM_CHECKED) != 0;
    std::printf("entry %ld role=%ld name=%s checked=%d\n", i, Role(list, i), name.c_str(), checked);
    const std::string want = argv[i];
    // A ticked a.kel must have been given as "a.kel=1". Index i fits both sides, since argv[0] is
    // the program and entries count from 1.
    if (want != name + (checked ? "=1" : "=0")) return Fail("an entry's name or tick");
    if (Role(list, i) != ROLE_SYSTEM_CHECKBUTTON) return Fail("an entry is no check box");
  }

  // The first entry's toggle: Space on it, run by the program's loop.
  DWORD pid = 0;
  GetWindowThreadProcessId(main_window, &pid);
  // Set before the action, so that its event cannot be missed, and limited to the program's own
  // process.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr,
                                       OnWinEvent, pid, 0, WINEVENT_OUTOFCONTEXT);
  if (hook == nullptr) return Fail("SetWinEventHook");
  const bool was = (State(list, 1) & STATE_SYSTEM_CHECKED) != 0;
  if (list->accDoDefaultAction(Child(1)) != S_OK) return Fail("accDoDefaultAction of an entry");
  bool changed = false;
  // The action may take effect only after the call returns, so the state is polled for about five
  // seconds.
  for (int i = 0; i < 100 && !changed; ++i) {
    changed = ((State(list, 1) & STATE_SYSTEM_CHECKED) != 0) != was;
    if (!changed) Pump(50);
  }
  if (!changed) return Fail("the toggle did not change the first entry");
  bool heard = false;
  for (int i = 0; i < 40 && !heard; ++i) {
    Pump(50);
    for (const Heard& h : state_changes) {
      if (h.hwnd != main_window || h.object != OBJID_CLIENT) continue;
      IAccessible* source = nullptr;
      VARIANT child;
      VariantInit(&child);
      if (AccessibleObjectFromEvent(h.hwnd, DWORD(h.object), DWORD(h.child), &source, &child) !=
              S_OK ||
          source == nullptr) {
        continue;
      }
      // The event may resolve to the entry's own object or to a parent with a child id; both forms
      // are read the same way from here.
      const LONG id = child.vt == VT_I4 ? child.lVal : CHILDID_SELF;
      BSTR name = nullptr;
      char text[256] = "";
      if (source->get_accName(Child(id), &name) == S_OK && name != nullptr) {
        WideCharToMultiByte(CP_UTF8, 0, name, -1, text, sizeof text, nullptr, nullptr);
        SysFreeString(name);
      }
      const bool checked = (State(source, id) & STATE_SYSTEM_CHECKED) != 0;
      source->Release();
      std::printf("heard a state change of %s, checked=%d\n", text, checked);
      // The argument holds the tick before the toggle, so the suffix is turned round: for
      // "a.kel=1" the event must show a.kel unchecked, which builds "a.kel=1" again. Once true,
      // heard stays true through later events.
      heard = heard || std::string(argv[1]) == std::string(text) + (checked ? "=0" : "=1");
    }
  }
  UnhookWinEvent(hook);
  if (!heard) return Fail("no state change heard of the first entry");
  if (!(State(list, 1) & STATE_SYSTEM_SELECTED)) return Fail("the toggled entry is not selected");
  std::printf("entry 1 checked=%d after its action\n", !was);

  // The OK button's press: the save, and the end.
  if (form->accDoDefaultAction(Child(ok_id)) != S_OK) return Fail("accDoDefaultAction of OK");
  list->Release();
  form->Release();
  std::printf("ok\n");
  return 0;
}
