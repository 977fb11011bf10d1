// SPDX-License-Identifier: MIT
// The label: one line of text. "&" underlines the next character and "&&"
// draws one "&"; tabs are expanded. With AutoSize the left edge stays and the
// size follows every text (an empty text is measured as one space).
#ifndef KELINI_TOOLKIT_LABEL_H_
#define KELINI_TOOLKIT_LABEL_H_

#include <string>

#include "toolkit/bitmap.h"
#include "toolkit/control.h"

namespace toolkit {

class TLabel : public TControl {
 public:
  explicit TLabel(TForm& form);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  // Transparent: no box behind the text.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  // The box colour when not transparent; by default the form's colour.
  toolkit::Color Color() const;
  void SetColor(toolkit::Color color);

  void Paint(Painter& painter) override;

 protected:
  void FontChanged() override;
  bool SizesItself() const override { return auto_size_; }
  // The text's width and the font's line height.
  Size OwnSize() const override;

 private:
  std::string caption_;
  bool auto_size_ = true;
  bool transparent_ = false;
  std::optional<toolkit::Color> color_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_LABEL_H_
