// SPDX-License-Identifier: MIT
// One run of the real program on the headless backend, as a short script: a
// fresh game folder made current, the application titled "Kel Ini Manager"
// with Form1 and Form2 created in it, the user's input, then Run. Afterwards
// (or from a step in the middle) the test looks at what the user sees: the
// mount file's bytes, the frames, the list, the error boxes.
#ifndef KELINI_TESTS_UI_UI_RUN_H_
#define KELINI_TESTS_UI_UI_RUN_H_

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/testutil/temp_folder.h"
#include "toolkit/application.h"
#include "toolkit/backends/headless/headless_backend.h"
#include "toolkit/bitmap.h"
#include "toolkit/fonts/font.h"

namespace ui_test {

enum class Window { kMain, kAbout };
enum class Fonts { kFixed, kFreeType };

struct Entry {
  std::string text;
  bool checked = false;
  friend bool operator==(const Entry&, const Entry&) = default;
};
std::ostream& operator<<(std::ostream& out, const Entry& entry);

struct ErrorBoxSeen {
  std::string caption;
  std::string text;
  friend bool operator==(const ErrorBoxSeen&, const ErrorBoxSeen&) = default;
};
std::ostream& operator<<(std::ostream& out, const ErrorBoxSeen& box);

// Points of the two windows as the design gives them, not read from the
// layout: the middle of the OK button's hot-spot (304 < X < 350 and
// 213 < Y < 262), of the sun icon (at 360,16, 17 x 17) and of the About
// button's hot-spot (318 < X < 360 and 184 < Y < 217), and plain background.
inline constexpr toolkit::Point kOkButton{327, 237};
inline constexpr toolkit::Point kSunIcon{368, 24};
inline constexpr toolkit::Point kAboutButton{339, 200};
inline constexpr toolkit::Point kMainBackground{250, 100};
inline constexpr toolkit::Point kAboutBackground{100, 150};
// The check list's first row: its left edge and top in the main window (the
// list at 16,48 inside its 2-pixel frame), and the rows' height.
inline constexpr int kRowLeft = 18;
inline constexpr int kRowTop = 50;
inline constexpr int kRowHeight = 13;

class UiRun {
 public:
  // Makes the folder, enters it and creates the application and both windows.
  explicit UiRun(Fonts fonts = Fonts::kFixed);
  // As above, with `before_start` run in the folder before the windows are
  // created.
  explicit UiRun(const std::function<void(UiRun&)>& before_start, Fonts fonts = Fonts::kFixed);
  // Destroys the application, goes back to the previous directory and
  // removes the folder.
  ~UiRun();
  UiRun(const UiRun&) = delete;
  UiRun& operator=(const UiRun&) = delete;

  // The game folder.
  void WriteFile(const std::string& name, const std::string& bytes = "pkg", mode_t mode = 0644);
  void MakeFolder(const std::string& name);
  // The mount file's bytes, or none when there is no such file.
  std::optional<std::string> MountFile() const;

  // The script, played by Run in this order. The first activation and every
  // step are followed by a look for the error box: one that is up is noted
  // and dismissed with its OK button, as the user would.
  void Move(Window window, toolkit::Point p, uint32_t shift = 0);
  void Press(Window window, toolkit::Point p,
             toolkit::MouseButton button = toolkit::MouseButton::kLeft, int clicks = 1);
  void Release(Window window, toolkit::Point p,
               toolkit::MouseButton button = toolkit::MouseButton::kLeft);
  // A move there, a press and a release.
  void Click(Window window, toolkit::Point p,
             toolkit::MouseButton button = toolkit::MouseButton::kLeft);
  void DoubleClick(Window window, toolkit::Point p,
                   toolkit::MouseButton button = toolkit::MouseButton::kLeft);
  void PressKey(toolkit::Key key);
  // The window system asks the main window to close.
  void CloseRequest();
  // The user switches to another program and back.
  void SwitchAwayAndBack();
  // The user minimises the program from its taskbar entry, or restores it.
  void MinimizeProgram();
  void RestoreProgram();
  // Runs `step` at this point of the run.
  void Then(std::function<void()> step);

  // Gestures made of the steps above.
  void LightOk() { Move(Window::kMain, kOkButton); }
  void ClickOk();
  void OpenAbout() { Click(Window::kMain, kSunIcon); }
  void CloseAbout();
  // A left click on row i of the check list, `dx` pixels from the row's left.
  void ClickRow(int i, int dx, toolkit::MouseButton button = toolkit::MouseButton::kLeft);
  static toolkit::Point RowPoint(int i, int dx) {
    return {kRowLeft + dx, kRowTop + i * kRowHeight + kRowHeight / 2};
  }

  // Shows the main window and handles messages until the program ends.
  // True when it ended by itself (the main window closed); false when the
  // script ran out first, with the program still running.
  bool Run();

  // What the user sees.
  std::vector<Entry> Entries() const;
  std::string CountLabel() const;
  bool Lit(Window window) const;
  bool Shown(Window window) const;
  const std::vector<ErrorBoxSeen>& ErrorBoxes() const { return error_boxes_; }
  // The window's last presented frame.
  const toolkit::Bitmap& Frame(Window window) const;
  // Where the window's top-left is on the screen.
  toolkit::Point Position(Window window) const;

  toolkit::HeadlessBackend& Backend() { return backend_; }
  toolkit::TApplication& Application() { return *application_; }
  const std::string& Folder() const { return folder_.path(); }

 private:
  toolkit::TForm& Form(Window window) const;
  // Plays `post` with the window's handle as it is when the step is reached:
  // the About window has none before its first showing.
  void Step(Window window, std::function<void(toolkit::WindowHandle)> post);
  void LookForErrorBox();

  mountlist_test::TempFolder folder_;
  toolkit::HeadlessBackend backend_;
  std::unique_ptr<toolkit::FontEngine> fonts_;
  std::unique_ptr<toolkit::TApplication> application_;
  std::vector<ErrorBoxSeen> error_boxes_;
  bool script_ran_out_ = false;
};

// The part of `frame` inside `rect`, row by row, for comparing regions.
std::vector<toolkit::Color> Region(const toolkit::Bitmap& frame, const toolkit::Rect& rect);
// `picture` drawn at `at` over `under` as a picture control does: clipped to
// `under`, and skipping the colour of its bottom-left pixel when transparent.
toolkit::Bitmap Compose(toolkit::Bitmap under, const toolkit::Bitmap& picture, toolkit::Point at,
                        bool transparent);

}  // namespace ui_test

#endif  // KELINI_TESTS_UI_UI_RUN_H_
