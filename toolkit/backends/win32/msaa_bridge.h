// SPDX-License-Identifier: MIT
// The program's accessible tree (toolkit/accessibility.h) through Microsoft
// Active Accessibility, which NVDA, JAWS and Narrator read: a form's window
// answers WM_GETOBJECT for its client area with an IAccessible of the form;
// its parts are IAccessible objects of their own, and a check list's entries
// simple elements of the list (child ids 1, 2, ...; of the form, for the
// events, ((index of the list among the form's children + 1) << 20) + entry
// + 1). The tree's events go out as WinEvents. oleacc.dll and oleaut32.dll
// are loaded only at the first WM_GETOBJECT, so a start without a client
// loads neither and the program needs no DLL beside the system's. The error
// box is the system's own (MessageBoxA), which the system makes accessible.
#ifndef KELINI_TOOLKIT_BACKENDS_WIN32_MSAA_BRIDGE_H_
#define KELINI_TOOLKIT_BACKENDS_WIN32_MSAA_BRIDGE_H_

#include <windows.h>
#undef CreateWindow  // Backend's method, not the SDK's macro
#undef GetObject     // MsaaBridge's method, not the SDK's macro

#include <deque>
#include <functional>

#include "toolkit/accessibility.h"
#include "toolkit/backend.h"

namespace toolkit {

class MsaaBridge : public AccessibleListener {
 public:
  // `window_of` gives the HWND of a backend window, or null.
  explicit MsaaBridge(std::function<HWND(WindowHandle)> window_of)
      : window_of_(std::move(window_of)) {}
  ~MsaaBridge() override;

  // The application's tree, or null once it is going.
  void Serve(AccessibleTree* tree);
  // The answer to WM_GETOBJECT for `hwnd`, the window of `window`; 0 leaves
  // it to DefWindowProc (other objects than the client area, or no tree).
  LRESULT GetObject(HWND hwnd, WindowHandle window, WPARAM wparam, LPARAM lparam);
  // An action asked for (accDoDefaultAction), first come first served.
  bool TakeAction(BackendEvent* event);

  void Notify(const AccessibleEvent& event) override;

 private:
  AccessibleTree* tree_ = nullptr;
  std::function<HWND(WindowHandle)> window_of_;
  std::deque<BackendEvent> actions_;
  bool listening_ = false;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_WIN32_MSAA_BRIDGE_H_
