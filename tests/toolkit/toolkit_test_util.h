// SPDX-License-Identifier: MIT
// A headless application for the toolkit's tests: the scripted backend, the
// fixed-width font, and a plain form to put controls on.
#ifndef KELINI_TESTS_TOOLKIT_TOOLKIT_TEST_UTIL_H_
#define KELINI_TESTS_TOOLKIT_TOOLKIT_TEST_UTIL_H_

#include <string>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/backends/headless/fixed_font_engine.h"
#include "toolkit/backends/headless/headless_backend.h"
#include "toolkit/form.h"

namespace toolkit {

class PlainForm : public TForm {
 public:
  explicit PlainForm(TApplication& application) : TForm(application) {
    SetBorderStyle(BorderStyle::kNone);
    SetBorderIcons({});
    SetClientWidth(200);
    SetClientHeight(100);
  }
};

// A bitmap of one colour.
inline Bitmap Solid(int width, int height, Color color) { return Bitmap(width, height, color); }

struct HeadlessApp {
  HeadlessBackend backend{Size{1024, 768}};
  FixedFontEngine fonts;
  TApplication app{backend, fonts};

  // Handles the script to its end, outside Run.
  void Drain() {
    while (!backend.ScriptDone()) app.HandleMessage();
    app.ProcessMessages();
  }
  const Bitmap& FrameOf(const TForm* form) const { return backend.Window(form->Handle()).frame; }
  int PresentsOf(const TForm* form) const { return backend.Window(form->Handle()).presents; }
};

}  // namespace toolkit

#endif  // KELINI_TESTS_TOOLKIT_TOOLKIT_TEST_UTIL_H_
