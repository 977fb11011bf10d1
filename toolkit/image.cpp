// SPDX-License-Identifier: MIT
#include "toolkit/image.h"

#include <utility>

#include "platform/exception.h"
#include "toolkit/painter.h"

namespace toolkit {

void TPicture::LoadFromBmp(std::span<const uint8_t> file) { SetBitmap(DecodeBmp(file)); }

void TPicture::LoadFromBuiltInBmp(std::span<const uint8_t> file) {
  bitmap_ = {};
  undecoded_ = file;
  if (OnChange) OnChange();
}

void TPicture::SetBitmap(toolkit::Bitmap bitmap) {
  bitmap_ = std::move(bitmap);
  undecoded_ = {};
  if (OnChange) OnChange();
}

const Bitmap& TPicture::Bitmap() const {
  if (!undecoded_.empty()) {
    const std::span<const uint8_t> file = std::exchange(undecoded_, {});
    try {
      bitmap_ = DecodeBmp(file);
    } catch (const platform::Exception&) {
    }
  }
  return bitmap_;
}

TImage::TImage(TForm& form) : TControl(form) {
  picture_.OnChange = [this] { Invalidate(); };
}

void TImage::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TImage::Paint(Painter& painter) {
  const Bitmap& bitmap = picture_.Bitmap();
  if (bitmap.Empty()) return;
  std::optional<Color> see_through;
  if (transparent_) see_through = SeeThroughColor(bitmap);
  painter.DrawBitmap({0, 0}, bitmap, see_through);
}

}  // namespace toolkit
