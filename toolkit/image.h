// SPDX-License-Identifier: MIT
// The picture control: a bitmap drawn unscaled at the control's top-left,
// clipped to its rectangle, optionally with one see-through colour.
#ifndef KELINI_TOOLKIT_IMAGE_H_
#define KELINI_TOOLKIT_IMAGE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "toolkit/bitmap.h"
#include "toolkit/control.h"

namespace toolkit {

class TPicture {
 public:
  // Raises platform::Exception when the bytes are not a bitmap DecodeBmp reads.
  void LoadFromBmp(std::span<const uint8_t> file);
  // The same for bytes that stay in place as long as the picture (the
  // pictures built into the program): checked when the picture is first
  // drawn or asked for, and drawn from the program's file a band of rows at
  // a time (platform/program_file.h; where it cannot be, from where they
  // lie), so that a picture never shown costs nothing and one shown is not
  // held twice. Bytes that do not decode leave the picture empty.
  void LoadFromBuiltInBmp(std::span<const uint8_t> file);
  void SetBitmap(toolkit::Bitmap bitmap);
  // The picture decoded (a built-in one is decoded now and kept).
  const toolkit::Bitmap& Bitmap() const;

  // Draws it unscaled with its top-left at `at`; with `see_through`, every
  // pixel of the colour of its bottom-left pixel is skipped.
  void Draw(Painter& painter, Point at, bool see_through) const;

  std::function<void()> OnChange;

 private:
  // The built-in bytes, checked on the first call; null when there are none
  // or they do not decode.
  const BmpView* BuiltIn() const;

  mutable toolkit::Bitmap bitmap_;
  mutable std::span<const uint8_t> unchecked_;
  mutable std::optional<BmpView> built_in_;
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
