// SPDX-License-Identifier: MIT
// The error box the toolkit draws where the backend has no system box that
// fits: a modal window of the program with the caption, the text, the stop
// icon and one OK button (Return, Space and Escape press it too).
#ifndef KELINI_TOOLKIT_ERROR_BOX_H_
#define KELINI_TOOLKIT_ERROR_BOX_H_

#include <string>

#include "toolkit/form.h"

namespace toolkit {

// The text an error box shows for `message`: a "." appended when the message
// is not empty and its last byte has a code above 46 (".").
std::string ErrorBoxText(const std::string& message);

class TErrorBox : public TForm {
 public:
  TErrorBox(TApplication& application, std::string caption, std::string text);

  const std::string& Text() const { return text_; }
  // The OK button's rectangle, client coordinates.
  Rect OkButtonRect() const;
  // Presses OK.
  void Dismiss();
  bool Dismissed() const { return dismissed_; }
  bool TracksFocus() const override { return false; }

  // Shows the box and handles messages until it is dismissed or the program
  // terminates.
  void Execute();

 protected:
  void KeyDown(Key key, uint32_t shift) override;

 private:
  std::string text_;
  bool dismissed_ = false;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_ERROR_BOX_H_
