// SPDX-License-Identifier: MIT
#include "tools/skingen/image_files.h"

#include <fstream>
#include <stdexcept>

namespace skingen {

// Each encoder builds a whole file in memory as a byte vector, appending fields in file order, and
// WriteFile puts the result on disk. Sizes and offsets stand ahead of the data they describe, so
// they are computed from the dimensions first and must agree with what the row writers append.
// Bitmaps and icons use the little-endian helpers and bottom-up rows, PNG the big-endian ones and
// top-down rows. The order of this table must match VgaColor, whose values serve as indices into
// it.
const std::array<Rgb8, 16> kVgaPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

namespace {

// Low byte first: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
void Put32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 151 / 32 *
// 4 = 16.
int RowBytes(int width, int bits) { return (width * bits + 31) / 32 * 4; }

// BITMAPINFOHEADER; `height` as stored (an icon stores twice its height).
void PutInfoHeader(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t image_bytes,
                   uint32_t colours) {
  Put32(out, 40);
  Put32(out, uint32_t(width));
  // A positive height declares the rows bottom-up, as the row writers emit them.
  Put32(out, uint32_t(height));
  Put16(out, 1);
  Put16(out, uint16_t(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, image_bytes);
  Put32(out, 3780);  // 96 pixels per inch
  Put32(out, 3780);
  Put32(out, colours);
  Put32(out, 0);
}

void PutFileHeader(std::vector<uint8_t>& out, uint32_t file_size, uint32_t pixel_offset) {
  out.push_back('B');
  out.push_back('M');
  Put32(out, file_size);
  Put32(out, 0);
  Put32(out, pixel_offset);
}

void PutPalette(std::vector<uint8_t>& out) {
  for (const Rgb8& c : kVgaPalette) {
    // Palette entries are stored blue, green, red, then a reserved zero.
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
}

// 4-bit rows, bottom-up.
void PutIndices(std::vector<uint8_t>& out, const IndexedImage& image) {
  const int row = RowBytes(image.width, 4);
  for (int y = image.height - 1; y >= 0; --y) {
    // Zeroed so that the nibbles can be ORed in and the padding stays 0. The left pixel takes the
    // high nibble: indices 9 and 3 make 0x93.
    std::vector<uint8_t> bytes(row, 0);
    for (int x = 0; x < image.width; ++x)
      bytes[x / 2] |= uint8_t((image.At(x, y) & 15) << (x % 2 ? 0 : 4));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  Put32BigEndian(out, uint32_t(data.size()));
  // Taken after the length, because the checksum covers the type and data but not the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32BigEndian(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Image& image) {
  const int row = RowBytes(image.Width(), 24);
  const uint32_t pixels = uint32_t(row) * image.Height();
  std::vector<uint8_t> out;
  // 54 is the 14-byte file header plus the 40-byte info header.
  PutFileHeader(out, 54 + pixels, 54);
  PutInfoHeader(out, image.Width(), image.Height(), 24, pixels, 0);
  for (int y = image.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.Width(); ++x) {
      Rgb c = image.At(x, y);
      out.push_back(ToByte(c.b));
      out.push_back(ToByte(c.g));
      out.push_back(ToByte(c.r));
    }
    out.resize(out.size() + (row - image.Width() * 3), 0);
  }
  return out;
}

std::vector<uint8_t> EncodeBmp4(const IndexedImage& image) {
  const uint32_t pixels = uint32_t(RowBytes(image.width, 4)) * image.height;
  std::vector<uint8_t> out;
  // The extra 64 bytes are the palette, 16 entries of 4 bytes.
  PutFileHeader(out, 54 + 64 + pixels, 54 + 64);
  PutInfoHeader(out, image.width, image.height, 4, pixels, 16);
  PutPalette(out);
  PutIndices(out, image);
  return out;
}

std::vector<uint8_t> EncodeIco4(const IndexedImage& image, uint8_t see_through) {
  // Masked pixels must be black in the colour part: the screen is ANDed with the mask and XORed
  // with the colour, so only 0 leaves it unchanged.
  IndexedImage colours = image;
  for (uint8_t& i : colours.indices)
    if (i == see_through) i = kBlack;
  const int mask_row = RowBytes(image.width, 1);
  const uint32_t xor_bytes = uint32_t(RowBytes(image.width, 4)) * image.height;
  const uint32_t and_bytes = uint32_t(mask_row) * image.height;
  const uint32_t image_size = 40 + 64 + xor_bytes + and_bytes;

  std::vector<uint8_t> out;
  Put16(out, 0);  // ICONDIR
  Put16(out, 1);
  Put16(out, 1);
  // One byte per dimension; a size of 256 wraps to 0, which is how the format writes it.
  out.push_back(uint8_t(image.width));  // ICONDIRENTRY
  out.push_back(uint8_t(image.height));
  out.push_back(16);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, image_size);
  // The image follows the 6-byte directory and its single 16-byte entry.
  Put32(out, 6 + 16);
  PutInfoHeader(out, image.width, image.height * 2, 4, xor_bytes + and_bytes, 16);
  PutPalette(out);
  PutIndices(out, colours);
  // Tests `image`, not `colours`, where see-through pixels can no longer be told from real black
  // ones. The leftmost pixel is the top bit.
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<uint8_t> bits(mask_row, 0);
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) == see_through) bits[x / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), bits.begin(), bits.end());
  }
  return out;
}

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  // Scanlines with filter type 0, wrapped in zlib stored blocks.
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba.begin() + size_t(y) * width * 4,
               rgba.begin() + size_t(y + 1) * width * 4);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // The extra condition lets empty input through once, since the stream needs a final block.
  for (size_t at = 0; at < raw.size() || raw.empty();) {
    // A stored block's length has 16 bits. A 256 x 256 picture has 262400 raw bytes: four full
    // blocks and a last one of 260.
    size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    Put16(z, uint16_t(n));
    // The format repeats the length as its complement.
    Put16(z, uint16_t(~n));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (raw.empty()) break;
  }
  // Adler-32 of the uncompressed bytes, which ends the zlib stream.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32BigEndian(z, (b << 16) | a);

  std::vector<uint8_t> header;
  Put32BigEndian(header, uint32_t(width));
  Put32BigEndian(header, uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing first flushes the buffer, so a late write error, like a failed open, shows in the test
  // below.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace skingen
