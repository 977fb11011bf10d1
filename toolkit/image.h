// SPDX-License-Identifier: MIT
// The picture control: a bitmap drawn unscaled at the control's top-left,
// clipped to its rectangle, optionally with one see-through colour.
#ifndef KELINI_TOOLKIT_IMAGE_H_
#define KELINI_TOOLKIT_IMAGE_H_

#include <cstdint>
#include <functional>
#include <span>

#include "toolkit/bitmap.h"
#include "toolkit/control.h"

namespace toolkit {

class TPicture {
 public:
  // Raises platform::Exception when the bytes are not a bitmap DecodeBmp reads.
  void LoadFromBmp(std::span<const uint8_t> file);
  void SetBitmap(toolkit::Bitmap bitmap);
  const toolkit::Bitmap& Bitmap() const { return bitmap_; }

  std::function<void()> OnChange;

 private:
  toolkit::Bitmap bitmap_;
};

class TImage : public TControl {
 public:
  explicit TImage(TForm& form);

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }

  // Transparent: every pixel of the colour of the picture's bottom-left pixel
  // is skipped, so what lies beneath shows there.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  void Paint(Painter& painter) override;

 private:
  TPicture picture_;
  bool transparent_ = false;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_IMAGE_H_
