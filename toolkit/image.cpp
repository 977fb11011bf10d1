// SPDX-License-Identifier: MIT
#include "toolkit/image.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/program_file.h"
#include "toolkit/painter.h"

namespace toolkit {
namespace {

// Bytes of a built-in picture read from the program's file a band at a
// time: the band kept holds a few rows, never the whole picture.
class FileBands {
 public:
  static constexpr size_t kBand = 16 * 1024;

  explicit FileBands(std::unique_ptr<platform::ProgramFileBytes> file) : file_(std::move(file)) {}

  size_t size() const { return file_->size(); }

  const uint8_t* Read(size_t offset, size_t size) {
    if (offset < start_ || offset + size > start_ + length_) {
      start_ = offset / kBand * kBand;
      // A row across the band's end starts a band of its own, so that the
      // buffer stays the band's size.
      if (offset + size > start_ + kBand) start_ = offset;
      length_ = std::min(std::max(size, kBand), file_->size() - start_);
      if (band_.size() < length_) band_.resize(length_);
      const size_t read = file_->Read(start_, band_.data(), length_);
      std::fill(band_.begin() + ptrdiff_t(read), band_.begin() + ptrdiff_t(length_), 0);
    }
    return band_.data() + (offset - start_);
  }

 private:
  std::unique_ptr<platform::ProgramFileBytes> file_;
  size_t start_ = 0;
  size_t length_ = 0;          // of the band read, from start_
  std::vector<uint8_t> band_;  // zeros where the file reads short
};

}  // namespace

void TPicture::LoadFromBmp(std::span<const uint8_t> file) { SetBitmap(DecodeBmp(file)); }

void TPicture::LoadFromBuiltInBmp(std::span<const uint8_t> file) {
  bitmap_ = {};
  built_in_.reset();
  unchecked_ = file;
  if (OnChange) OnChange();
}

void TPicture::SetBitmap(toolkit::Bitmap bitmap) {
  bitmap_ = std::move(bitmap);
  unchecked_ = {};
  built_in_.reset();
  if (OnChange) OnChange();
}

const BmpView* TPicture::BuiltIn() const {
  if (!unchecked_.empty()) {
    const std::span<const uint8_t> file = std::exchange(unchecked_, {});
    try {
      // Read from the program's file a band at a time where it can be: then
      // neither the picture nor the blocks of the file around it are held.
      if (auto program_file = platform::ProgramFileBytes::Open(file)) {
        auto bands = std::make_shared<FileBands>(std::move(program_file));
        const size_t size = bands->size();
        built_in_.emplace(
            size, [bands](size_t offset, size_t count) { return bands->Read(offset, count); });
      } else {
        built_in_.emplace(file);
      }
    } catch (const platform::Exception&) {
    }
  }
  return built_in_ ? &*built_in_ : nullptr;
}

const Bitmap& TPicture::Bitmap() const {
  if (const BmpView* bmp = BuiltIn()) {
    bitmap_ = bmp->Decode();
    built_in_.reset();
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
