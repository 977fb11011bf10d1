// SPDX-License-Identifier: MIT
#include "toolkit/image.h"

#include <utility>

#include "platform/exception.h"
#include "platform/program_file.h"
#include "toolkit/painter.h"

namespace toolkit {

void TPicture::LoadFromBmp(std::span<const uint8_t> file) { SetBitmap(DecodeBmp(file)); }

void TPicture::LoadFromBuiltInBmp(std::span<const uint8_t> file) {
  bitmap_ = {};
  built_in_.reset();
  copy_ = {};
  unchecked_ = file;
  if (OnChange) OnChange();
}

void TPicture::SetBitmap(toolkit::Bitmap bitmap) {
  bitmap_ = std::move(bitmap);
  unchecked_ = {};
  built_in_.reset();
  copy_ = {};
  if (OnChange) OnChange();
}

const BmpView* TPicture::BuiltIn() const {
  if (!unchecked_.empty()) {
    std::span<const uint8_t> file = std::exchange(unchecked_, {});
    // Read from the program's file where it can be: only the picture is
    // held then, not the blocks of the file around it.
    if (auto program_file = platform::ProgramFileBytes::Open(file)) {
      std::vector<uint8_t> copy(file.size());
      if (program_file->Read(0, copy.data(), copy.size()) == copy.size()) {
        copy_ = std::move(copy);
        file = copy_;
      }
    }
    try {
      built_in_.emplace(file);
    } catch (const platform::Exception&) {
    }
  }
  return built_in_ ? &*built_in_ : nullptr;
}

const Bitmap& TPicture::Bitmap() const {
  if (const BmpView* bmp = BuiltIn()) {
    bitmap_ = bmp->Decode();
    built_in_.reset();
    copy_ = {};
  }
  return bitmap_;
}

void TPicture::Draw(Painter& painter, Point at, bool see_through) const {
  if (const BmpView* bmp = BuiltIn()) {
    painter.DrawBitmap(at, *bmp, see_through ? std::optional(SeeThroughColor(*bmp)) : std::nullopt);
  } else if (!bitmap_.Empty()) {
    painter.DrawBitmap(at, bitmap_,
                       see_through ? std::optional(SeeThroughColor(bitmap_)) : std::nullopt);
  }
}

TImage::TImage(TForm& form) : TControl(form) {
  picture_.OnChange = [this] { Invalidate(); };
}

void TImage::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TImage::Paint(Painter& painter) { picture_.Draw(painter, {0, 0}, transparent_); }

}  // namespace toolkit
