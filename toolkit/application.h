// SPDX-License-Identifier: MIT
// The application object: the forms it owns, the message loop, the focus
// record behind the activation rule, modal showing and the error guard.
// Nothing here is global: a program makes one TApplication over a backend and
// a font engine, and every form reaches it through its constructor.
#ifndef KELINI_TOOLKIT_APPLICATION_H_
#define KELINI_TOOLKIT_APPLICATION_H_

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/accessibility.h"
#include "toolkit/backend.h"
#include "toolkit/bitmap.h"
#include "toolkit/fonts/font.h"
#include "toolkit/form.h"
#include "toolkit/pointer_capture.h"

namespace toolkit {

class TErrorBox;

class TApplication {
 public:
  TApplication(Backend& backend, FontEngine& fonts);
  // The end-of-program clean-up: hides every form, then destroys the forms
  // the application owns.
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Nothing to prepare; kept for the shape of a program's start-up.
  void Initialize() {}

  // The taskbar entry's text and every error box's caption.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  // The program icon on the taskbar entry; set before the main form is made.
  void SetIcon(Bitmap icon) { icon_ = std::move(icon); }
  const Bitmap& Icon() const { return icon_; }

  // Constructs a T(*this) owned by the application; the first form created
  // is the main form. If the constructor raises, `ref` is cleared and the
  // error passes on.
  template <class T>
  void CreateForm(T*& ref) {
    ref = nullptr;
    auto form = std::make_unique<T>(*this);
    ref = form.get();
    AdoptForm(std::move(form));
  }
  TForm* MainForm() const { return main_form_; }

  // Shows the main form centred (or minimised, or maximised, as the launcher
  // asked) and handles messages until the terminate flag is set. Returns at
  // once on the end of the session (log-off, a terminate signal, the display
  // gone), from any depth of modal showing.
  void Run();
  // Posts the quit message: the messages already waiting are handled, then
  // the quit message sets the terminate flag.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Handles one message, waiting for it when none is waiting; paints what is
  // marked before waiting.
  void HandleMessage();
  // Handles the messages already waiting, then paints; never waits.
  void ProcessMessages();

  // Runs `handler` inside the error guard: an error that escapes it ends it
  // and is shown in the error box (EAbort silently); the caller goes on.
  void Guard(const std::function<void()>& handler);
  // Shows `error` as the guard does.
  void ShowException(const std::exception& error);

  // The form that has the keyboard focus, or none.
  TForm* ActiveForm() const { return active_form_; }
  // The form that last took the focus as the activation rule counts it:
  // OnActivate fires when the focus enters a form this does not name. A
  // modal showing names its form for its whole time and puts the earlier
  // value back at its end; an error box leaves it alone. None at start.
  TForm* FocusRecord() const { return focus_record_; }
  // The toolkit's own error box while one is up, else none.
  TErrorBox* ErrorBox() const { return error_box_; }

  // The pointer capture every form's routing shares.
  PointerCapture& Pointer() { return pointer_; }
  const PointerCapture& Pointer() const { return pointer_; }

  // The modal section of a form shown modally and of an error box: remembers
  // the active form, saves the focus record (and names `modal` in it, when
  // given), disables every visible, enabled form, and runs `body`. Then
  // re-enables them, puts the focus record back, and makes the remembered
  // form active again, unless `body` returned false (the user had gone to
  // another program meanwhile) or the form is gone, hidden or disabled.
  // When `body` raises, none of that is undone and the error passes on: the
  // only errors that leave a body end the run (the end of the session, or
  // one raised before any message was handled), so no window is left to
  // re-enable.
  void RunModal(TForm* modal, const std::function<bool()>& body);
  // The nested loop of a modal section: handles messages, waiting for each,
  // while `result` gives kMrNone, and returns what it then gives. Once the
  // terminate flag is set (a close of the main form, from any window; the
  // quit message) the loop ends with kMrCancel instead.
  int ModalLoop(const std::function<int()>& result);

  Backend& GetBackend() const { return backend_; }
  // The program as assistive technology sees it; its bridge is the backend's.
  AccessibleTree& Accessible() { return accessible_; }
  // Every form that lives, in the order made; the form whose window is
  // `window`, or none.
  const std::vector<TForm*>& Forms() const { return forms_; }
  TForm* FormOf(WindowHandle window) const;
  FontEngine& Fonts() const { return fonts_; }

  // What forms tell the application. A form registers itself while it
  // lives (its constructor and destructor do), and tells when the focus
  // enters its window (shown with activation, or the window's focus-in
  // message) and leaves it (hidden, or the window's focus-out message).
  void RegisterForm(TForm* form);
  void UnregisterForm(TForm* form);
  void FocusEntered(TForm* form);
  void FocusLeft(TForm* form);

 private:
  // Thrown through every handler to end the program at once.
  struct SessionEnded {};
  // What the queue gave: a message for a window, the quit message, or
  // nothing (only when not waiting).
  struct Message {
    enum class Kind { kEvent, kQuit, kNothing };
    Kind kind = Kind::kNothing;
    BackendEvent event;  // for kEvent
  };

  void AdoptForm(std::unique_ptr<TForm> form);
  // The next message; with `wait`, never kNothing.
  Message NextMessage(bool wait);
  // Handles the next message; false when there was none (never with `wait`).
  bool HandleNext(bool wait);
  void Dispatch(const BackendEvent& event);
  void PaintAll();
  // Disables every visible, enabled form and returns them.
  std::vector<TForm*> DisableWindows();
  void EnableWindows(const std::vector<TForm*>& forms);
  void ShowErrorText(const std::string& text);

  Backend& backend_;
  FontEngine& fonts_;
  std::string title_;
  Bitmap icon_;
  std::vector<std::unique_ptr<TForm>> owned_;
  std::vector<TForm*> forms_;
  TForm* main_form_ = nullptr;
  TForm* active_form_ = nullptr;
  TForm* focus_record_ = nullptr;
  std::vector<TForm*> focus_stack_;
  TErrorBox* error_box_ = nullptr;
  // Messages taken from the backend ahead of the quit message.
  std::deque<BackendEvent> posted_;
  bool quit_posted_ = false;
  bool terminated_ = false;
  bool main_shown_ = false;
  bool running_ = false;
  PointerCapture pointer_;
  AccessibleTree accessible_{*this};
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_APPLICATION_H_
