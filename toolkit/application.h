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
#include <optional>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/bitmap.h"
#include "toolkit/font.h"
#include "toolkit/form.h"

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
  // The window the focus record names, or none.
  TForm* FocusRecord() const { return focus_record_; }
  // The toolkit's own error box while one is up, else none.
  TErrorBox* ErrorBox() const { return error_box_; }

  // Takes the pointer capture away from whatever control holds it.
  void CancelCapture();
  TControl* Capture() const { return capture_; }

  Backend& GetBackend() const { return backend_; }
  FontEngine& Fonts() const { return fonts_; }

 private:
  friend class TForm;
  friend class TErrorBox;
  // Thrown through every handler to end the program at once.
  struct SessionEnded {};

  void AdoptForm(std::unique_ptr<TForm> form);
  void RegisterForm(TForm* form);
  void UnregisterForm(TForm* form);
  TForm* FormOf(WindowHandle window) const;
  // The next message; none is the quit message.
  std::optional<BackendEvent> NextMessage(bool wait, bool* got);
  void Dispatch(const BackendEvent& event);
  void PaintAll();
  void FocusEntered(TForm* form);
  void FocusLeft(TForm* form);
  void SetCapture(TControl* control, bool click_armed);
  // Ends the capture at the left button's release.
  void ReleaseCapture();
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
  TControl* capture_ = nullptr;
  bool click_armed_ = false;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_APPLICATION_H_
