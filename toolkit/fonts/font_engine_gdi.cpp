// SPDX-License-Identifier: MIT
// The FontEngine on GDI: the system's own "MS Sans Serif" (or what its font
// mapper gives for the name), sized by cell height so that a font's line
// height is the FontStyle's: 13, 16, 20 and 24 are the raster face's own
// sizes. Text is drawn white on black into a DIB section, and its grey levels
// are the coverage with which the colour is blended into the target bitmap.
#include <windows.h>
#undef DrawText  // FontEngine's method, not the SDK's macro

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "toolkit/fonts/font.h"

namespace toolkit {
namespace {

// Code points as UTF-16, with surrogate pairs above the basic plane.
std::wstring Utf16(std::u32string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(wchar_t(0xD800 + (c >> 10)));
      out.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(wchar_t(c));
    }
  }
  return out;
}

uint8_t Blend(uint8_t under, uint8_t over, unsigned coverage) {
  return uint8_t((under * (255 - coverage) + over * coverage + 127) / 255);
}

class GdiFontEngine : public FontEngine {
 public:
  GdiFontEngine() : dc_(CreateCompatibleDC(nullptr)) {}
  ~GdiFontEngine() override {
    for (auto& [key, font] : fonts_) DeleteObject(font);
    DeleteDC(dc_);
  }
  GdiFontEngine(const GdiFontEngine&) = delete;
  GdiFontEngine& operator=(const GdiFontEngine&) = delete;

  int TextWidth(const FontStyle& font, std::u32string_view text) override {
    if (text.empty()) return 0;
    std::wstring wide = Utf16(text);
    SelectObject(dc_, FontFor(font));
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc_, wide.data(), int(wide.size()), &extent);
    return extent.cx;
  }

  void DrawText(Bitmap& target, const Rect& clip, Point origin, const FontStyle& font,
                std::u32string_view text) override {
    if (text.empty()) return;
    Rect area = clip.Intersect(Rect{0, 0, target.Width(), target.Height()});
    if (area.Empty()) return;
    std::wstring wide = Utf16(text);
    HFONT hfont = FontFor(font);
    SelectObject(dc_, hfont);
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc_, wide.data(), int(wide.size()), &extent);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc_, &metrics);
    // Room on both sides for glyphs that reach past their advance.
    int pad = metrics.tmMaxCharWidth;
    // Nothing is drawn outside the line.
    Rect box =
        Rect{origin.x - pad, origin.y, extent.cx + 2 * pad, font.line_height}.Intersect(area);
    if (box.Empty()) return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = box.width;
    info.bmiHeader.biHeight = -box.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr) return;
    HGDIOBJ previous = SelectObject(dc_, dib);
    std::fill_n(static_cast<uint32_t*>(bits), size_t(box.width) * box.height, 0u);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    ExtTextOutW(dc_, origin.x - box.left, origin.y - box.top, 0, nullptr, wide.data(),
                UINT(wide.size()), nullptr);
    GdiFlush();

    const auto* coverage = static_cast<const uint32_t*>(bits);
    uint8_t r = uint8_t(font.color >> 16), g = uint8_t(font.color >> 8), b = uint8_t(font.color);
    for (int y = 0; y < box.height; ++y) {
      Color* row = target.Row(box.top + y) + box.left;
      for (int x = 0; x < box.width; ++x) {
        // Grey levels: any channel is the coverage (green, the widest, where
        // the system smooths per channel).
        unsigned c = (coverage[size_t(y) * box.width + x] >> 8) & 0xFF;
        if (c == 0) continue;
        Color under = row[x];
        row[x] = Rgb(Blend(uint8_t(under >> 16), r, c), Blend(uint8_t(under >> 8), g, c),
                     Blend(uint8_t(under), b, c));
      }
    }
    SelectObject(dc_, previous);
    DeleteObject(dib);
  }

 private:
  HFONT FontFor(const FontStyle& font) {
    auto key = std::make_tuple(font.name, font.line_height, font.bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // A positive height asks for the cell height, which is the line height.
    // Where the mapper gives a scalable stand-in whose cells round to another
    // height, the request whose cells come nearest without passing the line
    // height is taken.
    HFONT chosen = nullptr;
    int chosen_height = 0;
    for (int request = font.line_height + 2; request >= font.line_height - 3; --request) {
      HFONT candidate = Create(font, request);
      if (candidate == nullptr) continue;
      SelectObject(dc_, candidate);
      TEXTMETRICW metrics;
      int height = GetTextMetricsW(dc_, &metrics) ? int(metrics.tmHeight) : 0;
      bool better = height <= font.line_height && height > chosen_height;
      if (chosen == nullptr || better) {
        std::swap(chosen, candidate);
        chosen_height = height <= font.line_height ? height : 0;
      }
      if (candidate != nullptr) DeleteObject(candidate);
      if (chosen_height == font.line_height) break;
    }
    if (chosen == nullptr) chosen = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts_.emplace(key, chosen);
    return chosen;
  }

  static HFONT Create(const FontStyle& font, int cell_height) {
    return CreateFontA(cell_height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, font.name.c_str());
  }

  HDC dc_;
  std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;
};

}  // namespace

std::unique_ptr<FontEngine> FontEngine::Create() { return std::make_unique<GdiFontEngine>(); }

}  // namespace toolkit
