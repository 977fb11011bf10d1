// SPDX-License-Identifier: MIT
// A face built into the program, read by FreeType from the program's file
// (platform/program_file.h) rather than where the bytes lie in memory.
//
// FreeType reads a few pages of a face (its tables' headers, the metrics,
// the glyphs drawn: 12 of Liberation Sans's hundred). Read in place, each
// page it touches maps with it the block of the program's file the system
// keeps it in (64 KB and more) into the program's memory, and with the faces'
// tables spread over the file that is most of both faces. Copied from the
// file instead, only what FreeType reads is held, in the engine's memory:
// the tables it keeps a copy of in its own, small reads in blocks of 1 KB.
#ifndef KELINI_TOOLKIT_FONTS_BUILT_IN_FACE_STREAM_H_
#define KELINI_TOOLKIT_FONTS_BUILT_IN_FACE_STREAM_H_

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/program_file.h"

namespace toolkit {

class BuiltInFaceStream {
 public:
  // A stream over `bytes`, which lie in the running program's image, read
  // from the program's file; null where that file cannot be opened or is
  // not the image the program runs from (the caller then reads the bytes in
  // place).
  static std::unique_ptr<BuiltInFaceStream> Open(std::span<const uint8_t> bytes);
  BuiltInFaceStream(const BuiltInFaceStream&) = delete;
  BuiltInFaceStream& operator=(const BuiltInFaceStream&) = delete;

  // For FT_Open_Face (FT_OPEN_STREAM); it must outlive the face.
  FT_Stream get() { return &stream_; }

 private:
  // Small reads go through blocks of this size, each read from the file once.
  static constexpr size_t kBlock = 1024;

  explicit BuiltInFaceStream(std::unique_ptr<platform::ProgramFileBytes> file);
  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count);
  // Block `index` of the bytes, read from the file on the first call; fewer
  // bytes than a block at the end or where the file reads short.
  const std::vector<uint8_t>& Block(size_t index);

  std::unique_ptr<platform::ProgramFileBytes> file_;
  FT_StreamRec stream_{};
  std::unordered_map<size_t, std::vector<uint8_t>> blocks_;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_FONTS_BUILT_IN_FACE_STREAM_H_
