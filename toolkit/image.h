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
  // The same for bytes that stay in place as long as the picture (the
  // pictures built into the program), decoded when the picture is first
  // drawn or asked for: a picture never shown costs nothing. Bytes that do
  // not decode leave the picture empty.
  void LoadFromBuiltInBmp(std::span<const uint8_t> file);
  void SetBitmap(toolkit::Bitmap bitmap);
  const toolkit::Bitmap& Bitmap() const;

  std::function<void()> OnChange;

 private:
  mutable toolkit::Bitmap bitmap_;
  mutable std::span<const uint8_t> undecoded_;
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
