// SPDX-License-Identifier: MIT
// The About window: the banner picture and a painted blue button that closes
// it. Shown modally from the main window's sun icon; hidden, never destroyed,
// between showings.
#ifndef KELINI_UI_KEL2_H_
#define KELINI_UI_KEL2_H_

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/image.h"

namespace ui {

class TForm2 : public toolkit::TForm {
 public:
  explicit TForm2(toolkit::TApplication& application);

  toolkit::TImage* Image1;  // the background picture with the banner
  toolkit::TImage* Image2;  // the lit blue button

  // The hot-spot rule of the blue button.
  void Image1MouseMove(toolkit::TObject* sender, uint32_t shift, int x, int y);
  // Hides the lit button, so the next showing starts unlit, and closes.
  void Image2Click(toolkit::TObject* sender);
};

// The About window, once the application has created it.
extern TForm2* Form2;

}  // namespace ui

#endif  // KELINI_UI_KEL2_H_
