// SPDX-License-Identifier: MIT
#include "tests/ui/ui_run.h"

#include <sys/stat.h>

#include <stdexcept>

#include "toolkit/backends/headless/fixed_font_engine.h"
#include "toolkit/error_box.h"
#include "ui/Kel.h"
#include "ui/kel2.h"

namespace ui_test {

using toolkit::Bitmap;
using toolkit::Color;
using toolkit::MouseButton;
using toolkit::Point;
using toolkit::Rect;
using toolkit::WindowHandle;

// Drives the real application on a headless backend. The constructor creates both forms, the
// gesture methods queue steps, and Run plays them in the order they were queued. A gesture is
// followed by a look for an error box, which is recorded and dismissed so that the next gesture
// can reach its window. The readers at the end look at the forms and at the backend's windows, so
// they tell the state at the moment they are called, within a step or after Run.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << (entry.checked ? "[x] \"" : "[ ] \"") << entry.text << "\"";
}

std::ostream& operator<<(std::ostream& out, const ErrorBoxSeen& box) {
  return out << "{caption \"" << box.caption << "\", text \"" << box.text << "\"}";
}

UiRun::UiRun(Fonts fonts) : UiRun([](UiRun&) {}, fonts) {}

UiRun::UiRun(const std::function<void(UiRun&)>& before_start, Fonts fonts) {
  // Comes before the application and the fonts exist, so the callback can prepare files but must
  // not touch a window or the application.
  before_start(*this);
  if (fonts == Fonts::kFreeType) {
    fonts_ = toolkit::FontEngine::Create();
  } else {
    fonts_ = std::make_unique<toolkit::FixedFontEngine>();
  }
  application_ = std::make_unique<toolkit::TApplication>(backend_, *fonts_);
  application_->Initialize();
  application_->SetTitle("Kel Ini Manager");
  application_->CreateForm(ui::Form1);
  application_->CreateForm(ui::Form2);
  // The first activation comes as Run shows the main window, before any step.
  LookForErrorBox();
}

UiRun::~UiRun() {
  // The application goes first and the global form pointers are cleared after it. From then on
  // Form throws for them instead of using a form of a finished run.
  application_.reset();
  ui::Form1 = nullptr;
  ui::Form2 = nullptr;
}

void UiRun::WriteFile(const std::string& name, const std::string& bytes, mode_t mode) {
  mountlist_test::WriteBytes(name, bytes, mode);
}

void UiRun::MakeFolder(const std::string& name) {
  // A folder that already exists also makes mkdir fail, so a test cannot reuse one by mistake.
  if (::mkdir(name.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + name);
}

std::optional<std::string> UiRun::MountFile() const { return mountlist_test::ReadBytes("kel.ini"); }

toolkit::TForm& UiRun::Form(Window window) const {
  toolkit::TForm* form = window == Window::kMain ? static_cast<toolkit::TForm*>(ui::Form1)
                                                 : static_cast<toolkit::TForm*>(ui::Form2);
  if (form == nullptr) throw std::logic_error("the window was not created");
  return *form;
}

void UiRun::Step(Window window, std::function<void(WindowHandle)> post) {
  // The handle is looked up when the step runs, not when it is queued, because gestures are queued
  // before the window has been shown and may have no handle yet.
  backend_.Then([this, window, post] { post(Form(window).Handle()); });
  LookForErrorBox();
}

void UiRun::LookForErrorBox() {
  backend_.Then([this] {
    toolkit::TErrorBox* box = application_->ErrorBox();
    // A dismissed box may still be returned by the application; passing over it keeps one box from
    // being recorded twice.
    if (box == nullptr || box->Dismissed()) return;
    error_boxes_.push_back({box->Caption(), box->Text()});
    const Rect ok = box->OkButtonRect();
    // Clicks the middle of the box's own OK button, so the place follows the button's size and
    // position.
    backend_.Click(box->Handle(), ok.left + ok.width / 2, ok.top + ok.height / 2);
  });
}

void UiRun::Move(Window window, Point p, uint32_t shift) {
  Step(window, [this, p, shift](WindowHandle h) { backend_.MoveMouse(h, p.x, p.y, shift); });
}

void UiRun::Press(Window window, Point p, MouseButton button, int clicks) {
  Step(window,
       [this, p, button, clicks](WindowHandle h) { backend_.Press(h, p.x, p.y, button, clicks); });
}

void UiRun::Release(Window window, Point p, MouseButton button) {
  Step(window, [this, p, button](WindowHandle h) { backend_.Release(h, p.x, p.y, button); });
}

void UiRun::Click(Window window, Point p, MouseButton button) {
  Step(window, [this, p, button](WindowHandle h) { backend_.Click(h, p.x, p.y, button); });
}

void UiRun::DoubleClick(Window window, Point p, MouseButton button) {
  Step(window, [this, p, button](WindowHandle h) { backend_.DoubleClick(h, p.x, p.y, button); });
}

void UiRun::PressKey(toolkit::Key key) {
  Step(Window::kMain, [this, key](WindowHandle h) { backend_.PressKey(h, key); });
}

void UiRun::CloseRequest() {
  Step(Window::kMain, [this](WindowHandle h) { backend_.CloseRequest(h); });
}

void UiRun::SwitchAwayAndBack() {
  Step(Window::kMain, [this](WindowHandle h) {
    backend_.FocusOut(h);
    backend_.FocusIn(h);
  });
}

void UiRun::MinimizeProgram() {
  Step(Window::kMain, [this](WindowHandle h) { backend_.MinimizeProgram(h); });
}

void UiRun::RestoreProgram() {
  Step(Window::kMain, [this](WindowHandle h) { backend_.RestoreProgram(h); });
}

// Unlike a gesture, this queues no look for an error box; a box opened by such a step waits until
// after the next gesture.
void UiRun::Then(std::function<void()> step) { backend_.Then(std::move(step)); }

void UiRun::ClickOk() {
  LightOk();
  Click(Window::kMain, kOkButton);
}

void UiRun::CloseAbout() {
  Move(Window::kAbout, kAboutButton);
  Click(Window::kAbout, kAboutButton);
}

void UiRun::ClickRow(int i, int dx, MouseButton button) {
  Click(Window::kMain, RowPoint(i, dx), button);
}

bool UiRun::Run() {
  // Queued last, so the flag is set only if the program is still running after all other steps. If
  // a save or a close request ends it earlier, this step is not reached and Run returns true.
  backend_.Then([this] { script_ran_out_ = true; });
  application_->Run();
  return !script_ran_out_;
}

std::vector<Entry> UiRun::Entries() const {
  std::vector<Entry> entries;
  const toolkit::TCheckListBox& list = *ui::Form1->ListBox1;
  for (int i = 0; i < list.Items.Count(); ++i)
    entries.push_back({std::string(list.Items[i]), list.Checked(i)});
  return entries;
}

std::string UiRun::CountLabel() const { return ui::Form1->Label2->Caption(); }

bool UiRun::Lit(Window window) const {
  return window == Window::kMain ? ui::Form1->Image2->Visible() : ui::Form2->Image2->Visible();
}

bool UiRun::Shown(Window window) const {
  const WindowHandle handle = Form(window).Handle();
  // A window that was never shown has the handle 0 and counts as not shown, whereas Frame and
  // Position throw for it.
  return handle != 0 && backend_.Window(handle).visible;
}

const Bitmap& UiRun::Frame(Window window) const {
  const WindowHandle handle = Form(window).Handle();
  if (handle == 0) throw std::logic_error("the window was never shown");
  return backend_.Window(handle).frame;
}

Point UiRun::Position(Window window) const {
  const WindowHandle handle = Form(window).Handle();
  if (handle == 0) throw std::logic_error("the window was never shown");
  return backend_.Window(handle).position;
}

// Row by row from the top left; Right and Bottom are exclusive, so a 9 by 9 rectangle gives 81
// colours.
std::vector<Color> Region(const Bitmap& frame, const Rect& rect) {
  std::vector<Color> pixels;
  for (int y = rect.top; y < rect.Bottom(); ++y) {
    for (int x = rect.left; x < rect.Right(); ++x) pixels.push_back(frame.At(x, y));
  }
  return pixels;
}

// Takes `under` by value and returns the changed copy, so the caller's frame stays as it was.
Bitmap Compose(Bitmap under, const Bitmap& picture, Point at, bool transparent) {
  const Color see_through = toolkit::SeeThroughColor(picture);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const int ux = at.x + x, uy = at.y + y;
      // Parts of the picture that fall outside `under` are left out rather than written past its
      // edge.
      if (ux < 0 || uy < 0 || ux >= under.Width() || uy >= under.Height()) continue;
      if (transparent && picture.At(x, y) == see_through) continue;
      under.Set(ux, uy, picture.At(x, y));
    }
  }
  return under;
}

}  // namespace ui_test
