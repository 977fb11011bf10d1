// SPDX-License-Identifier: MIT
#include "toolkit/application.h"

#include <algorithm>

#include "platform/exception.h"
#include "toolkit/error_box.h"

namespace toolkit {

// Runs the program's message loop and keeps track of its forms, their focus and modal sections.
// Events pass from the backend through NextMessage, HandleNext and Dispatch to a form's
// HandleEvent, inside Guard, which turns exceptions into an error box. Modal loops nest on the
// same queue and share terminated_, so setting it once ends every level. RunModal brackets each
// modal section: it disables the other forms, runs the body, then restores enabling and focus.
TApplication::TApplication(Backend& backend, FontEngine& fonts)
    : backend_(backend), fonts_(fonts), pointer_(backend) {
  backend_.ServeAccessibility(&accessible_);
}

TApplication::~TApplication() {
  backend_.ServeAccessibility(nullptr);
  // Iterates over a copy, since forms_ may change while forms hide. Owned forms then go newest
  // first, while the members that UnregisterForm touches are still alive.
  for (TForm* form : std::vector<TForm*>(forms_)) form->Hide();
  while (!owned_.empty()) owned_.pop_back();
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  if (main_form_ != nullptr && main_form_->Handle() != 0) {
    backend_.SetTitle(main_form_->Handle(), title_);
  }
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm* raw = form.get();
  owned_.push_back(std::move(form));
  // Other forms get their windows when first shown.
  if (main_form_ == nullptr) {
    main_form_ = raw;
    raw->HandleNeeded();
  }
}

void TApplication::RegisterForm(TForm* form) { forms_.push_back(form); }

void TApplication::UnregisterForm(TForm* form) {
  std::erase(forms_, form);
  pointer_.CancelIn(*form);
  if (active_form_ == form) active_form_ = nullptr;
  if (focus_record_ == form) focus_record_ = nullptr;
  // Nulled rather than erased: each RunModal pops exactly the entry it pushed. If A dies, a stack
  // of {A, B} becomes {null, B}.
  std::replace(focus_stack_.begin(), focus_stack_.end(), form, static_cast<TForm*>(nullptr));
  if (main_form_ == form) main_form_ = nullptr;
}

TForm* TApplication::FormOf(WindowHandle window) const {
  // A form without a window also has handle 0 and would otherwise match.
  if (window == 0) return nullptr;
  for (TForm* form : forms_) {
    if (form->Handle() == window) return form;
  }
  return nullptr;
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  running_ = true;
  try {
    const StartupShow show = backend_.StartupShowRequest();
    switch (show) {
      // main_shown_ stays false here, so the first kRestored event shows the form.
      case StartupShow::kMinimizedNoActivate:
        main_form_->HandleNeeded();
        backend_.Minimize(main_form_->Handle());
        break;
      case StartupShow::kMaximized:
      case StartupShow::kNormal:
        main_shown_ = true;
        if (show == StartupShow::kMaximized) main_form_->SetMaximized();
        main_form_->Show();
        // Its first frame at once, before the window manager's messages
        // about the new window (which cost the display system round trips):
        // the first activation has run, and whatever they change is painted
        // when the queue is next empty.
        PaintAll();
        break;
    }
    while (!terminated_) HandleMessage();
  } catch (const SessionEnded&) {
  }
  running_ = false;
}

// Draining the backend first fixes the quit message's place. With A and B waiting and C arriving
// later, NextMessage gives A, B, then quit, and Run stops before C.
void TApplication::Terminate() {
  BackendEvent event;
  while (backend_.PeekEvent(&event)) posted_.push_back(event);
  quit_posted_ = true;
}

TApplication::Message TApplication::NextMessage(bool wait) {
  using Kind = Message::Kind;
  if (!posted_.empty()) {
    const BackendEvent event = posted_.front();
    posted_.pop_front();
    return {Kind::kEvent, event};
  }
  if (quit_posted_) {
    quit_posted_ = false;
    return {Kind::kQuit, {}};
  }
  BackendEvent event;
  if (backend_.PeekEvent(&event)) return {Kind::kEvent, event};
  // Reached only with nothing queued, so a burst of events costs one paint.
  PaintAll();
  accessible_.Sync();
  if (!wait) return {Kind::kNothing, {}};
  return {Kind::kEvent, backend_.WaitEvent()};
}

bool TApplication::HandleNext(bool wait) {
  const Message message = NextMessage(wait);
  switch (message.kind) {
    case Message::Kind::kNothing:
      return false;
    case Message::Kind::kQuit:
      terminated_ = true;
      break;
    case Message::Kind::kEvent:
      Dispatch(message.event);
      break;
  }
  return true;
}

void TApplication::HandleMessage() { HandleNext(/*wait=*/true); }

void TApplication::ProcessMessages() {
  while (HandleNext(/*wait=*/false)) {
  }
}

void TApplication::PaintAll() {
  for (TForm* form : std::vector<TForm*>(forms_)) form->Update();
}

void TApplication::Dispatch(const BackendEvent& event) {
  using Type = BackendEvent::Type;
  switch (event.type) {
    case Type::kEndSession:
      terminated_ = true;
      // Outside Run nothing would catch the exception, so the flag alone ends a modal loop.
      if (running_) throw SessionEnded{};
      return;
    case Type::kRestored:
      if (!main_shown_ && main_form_ != nullptr) {
        main_shown_ = true;
        Guard([this] { main_form_->Show(); });
      }
      return;
    case Type::kNone:
    case Type::kMinimized:
      return;
    default:
      break;
  }
  TForm* form = FormOf(event.window);
  if (form == nullptr) return;
  Guard([form, &event] { form->HandleEvent(event); });
}

// SessionEnded does not derive from std::exception, so it passes through here and unwinds nested
// loops up to Run.
void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) {
  // Done before the EAbort test, so a silent abort drops the pointer capture too.
  pointer_.Cancel();
  if (dynamic_cast<const platform::EAbort*>(&error) != nullptr) return;
  ShowErrorText(ErrorBoxText(error.what()));
}

void TApplication::ShowErrorText(const std::string& text) {
  RunModal(nullptr, [&] {
    // The windows behind the box show as they are now, as they do behind the
    // toolkit's own box, whose loop paints.
    PaintAll();
    const WindowHandle owner = main_form_ != nullptr ? main_form_->Handle() : 0;
    if (backend_.ShowSystemErrorBox(owner, title_, text)) return true;
    TErrorBox box(*this, title_, text);
    // An error box can open over another, so the outer one is put back. Restore does this even
    // when SessionEnded unwinds, and before box itself is destroyed.
    TErrorBox* outer = error_box_;
    error_box_ = &box;
    struct Restore {
      TErrorBox*& slot;
      TErrorBox* value;
      ~Restore() { slot = value; }
    } restore{error_box_, outer};
    box.Execute();
    return true;
  });
}

void TApplication::RunModal(TForm* modal, const std::function<bool()>& body) {
  TForm* remembered = active_form_;
  // Kept in a member, not a local, so that UnregisterForm can clear a form destroyed during the
  // body.
  focus_stack_.push_back(focus_record_);
  if (modal != nullptr) focus_record_ = modal;
  // Holds only the forms this level disabled. If main form M opens dialog D and D raises an error
  // box, the box's end re-enables D while M stays disabled.
  const std::vector<TForm*> disabled = DisableWindows();
  const bool reactivate = body();
  // Must precede the reactivation below, which requires the remembered form to be enabled.
  EnableWindows(disabled);
  focus_record_ = focus_stack_.back();
  focus_stack_.pop_back();
  if (reactivate && remembered != nullptr && std::ranges::count(forms_, remembered) != 0 &&
      remembered->Visible() && remembered->Enabled()) {
    backend_.Activate(remembered->Handle());
    FocusEntered(remembered);
  }
}

int TApplication::ModalLoop(const std::function<int()>& result) {
  while (!terminated_ && result() == kMrNone) HandleMessage();
  return terminated_ ? kMrCancel : result();
}

void TApplication::FocusEntered(TForm* form) {
  if (!form->Visible() || !form->Enabled()) return;
  if (active_form_ != form) {
    TForm* previous = active_form_;
    active_form_ = form;
    for (TForm* f : {previous, form}) {
      if (f == nullptr) continue;
      if (TControl* control = f->ActiveControl()) control->FocusChanged();
    }
  }
  if (form->TracksFocus() && focus_record_ != form) {
    // Set before OnActivate runs, so a handler that brings the focus back to this form does not
    // fire it again.
    focus_record_ = form;
    Guard([form] {
      if (form->OnActivate) form->OnActivate(form);
    });
  }
}

void TApplication::FocusLeft(TForm* form) {
  // When another form has already taken the focus, a late focus-out must not clear it.
  // focus_record_ is left alone, so returning to the same form does not fire OnActivate.
  if (active_form_ != form) return;
  active_form_ = nullptr;
  if (TControl* control = form->ActiveControl()) control->FocusChanged();
}

std::vector<TForm*> TApplication::DisableWindows() {
  std::vector<TForm*> disabled;
  for (TForm* form : forms_) {
    if (form->Visible() && form->Enabled()) {
      form->SetEnabled(false);
      disabled.push_back(form);
    }
  }
  return disabled;
}

void TApplication::EnableWindows(const std::vector<TForm*>& forms) {
  for (TForm* form : forms) {
    // Compares addresses only, as a form may have been destroyed during the modal section.
    if (std::ranges::count(forms_, form) != 0) form->SetEnabled(true);
  }
}

}  // namespace toolkit
