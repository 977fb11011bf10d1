// SPDX-License-Identifier: MIT
#include "toolkit/fonts/built_in_face_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace toolkit {

// Feeds FreeType's read requests from the program's file. Requests of a block or more go straight
// to the file; smaller ones are pieced together from blocks that are loaded on first use and kept
// as long as the stream object.
std::unique_ptr<BuiltInFaceStream> BuiltInFaceStream::Open(std::span<const uint8_t> bytes) {
  std::unique_ptr<platform::ProgramFileBytes> file = platform::ProgramFileBytes::Open(bytes);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<BuiltInFaceStream>(new BuiltInFaceStream(std::move(file)));
}

BuiltInFaceStream::BuiltInFaceStream(std::unique_ptr<platform::ProgramFileBytes> file)
    : file_(std::move(file)) {
  stream_.size = static_cast<unsigned long>(file_->size());
  // Read is static and finds the object through this pointer, so the object must keep its address.
  stream_.descriptor.pointer = this;
  stream_.read = Read;
}

unsigned long BuiltInFaceStream::Read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                      unsigned long count) {
  // A seek: non-zero is an error.
  if (count == 0) return offset > stream->size ? 1 : 0;
  auto* self = static_cast<BuiltInFaceStream*>(stream->descriptor.pointer);
  if (offset >= stream->size) return 0;
  // Cannot wrap, since offset is below size here; offset + count might.
  count = std::min(count, stream->size - offset);
  // A table FreeType keeps a copy of, read once: straight into that copy.
  if (count >= kBlock) return self->file_->Read(offset, buffer, count);
  // Small reads (a glyph, a metric, a name) through the blocks kept.
  unsigned long done = 0;
  while (done < count) {
    // Offset 1000 with count 100 takes 24 bytes from block 0, then 76 from block 1.
    const unsigned long at = offset + done;
    const std::vector<uint8_t>& block = self->Block(at / kBlock);
    const size_t in_block = at % kBlock;
    // A short block ends the read; going on would make no progress or wrap the subtraction below.
    if (in_block >= block.size()) break;
    const size_t n = std::min<size_t>(block.size() - in_block, count - done);
    std::memcpy(buffer + done, block.data() + in_block, n);
    done += n;
  }
  return done;
}

const std::vector<uint8_t>& BuiltInFaceStream::Block(size_t index) {
  auto [it, fresh] = blocks_.try_emplace(index);
  if (fresh) {
    std::vector<uint8_t>& block = it->second;
    block.resize(std::min<size_t>(kBlock, file_->size() - index * kBlock));
    // Trims the block to the bytes delivered; a short block is kept, not read again.
    block.resize(file_->Read(index * kBlock, block.data(), block.size()));
  }
  return it->second;
}

}  // namespace toolkit
