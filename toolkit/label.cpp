// SPDX-License-Identifier: MIT
#include "toolkit/label.h"

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/painter.h"
#include "toolkit/text_codec.h"

namespace toolkit {
namespace {

constexpr int kTabColumns = 8;

// The text as drawn: "&" prefixes removed, tabs expanded to the next multiple
// of eight average character widths; `underline` receives the index of the
// character after a single "&", or -1.
std::u32string LayoutText(FontEngine& fonts, const FontStyle& font, const std::string& caption,
                          int* underline) {
  const std::u32string decoded = DecodeForDisplay(caption, /*keep_tabs=*/true);
  // Measured at the first tab: a caption without one needs no "x".
  int tab_width = -1;
  std::u32string text;
  *underline = -1;
  for (size_t i = 0; i < decoded.size(); ++i) {
    char32_t c = decoded[i];
    if (c == U'&') {
      if (i + 1 < decoded.size() && decoded[i + 1] == U'&') {
        ++i;
      } else {
        *underline = static_cast<int>(text.size());
        continue;
      }
    }
    if (c == U'\t') {
      if (tab_width < 0) tab_width = fonts.TextWidth(font, U"x") * kTabColumns;
      const int width = fonts.TextWidth(font, text);
      const int target = tab_width > 0 ? (width / tab_width + 1) * tab_width : width;
      do {
        text.push_back(U' ');
      } while (fonts.TextWidth(font, text) < target && fonts.TextWidth(font, U" ") > 0);
      continue;
    }
    text.push_back(c);
  }
  return text;
}

}  // namespace

TLabel::TLabel(TForm& form) : TControl(form) {}

void TLabel::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Invalidate();
  OwnSizeChanged();
}

void TLabel::SetAutoSize(bool auto_size) {
  if (auto_size == auto_size_) return;
  BoundsRect();  // a label that stops sizing itself keeps the size it has
  auto_size_ = auto_size;
  OwnSizeChanged();
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

Color TLabel::Color() const { return color_ ? *color_ : Form().Color(); }

void TLabel::SetColor(toolkit::Color color) {
  color_ = color;
  Invalidate();
}

void TLabel::FontChanged() { OwnSizeChanged(); }

Size TLabel::OwnSize() const {
  FontEngine& fonts = Form().Application().Fonts();
  int underline;
  std::u32string text = LayoutText(fonts, Font(), caption_, &underline);
  if (text.empty()) text = U" ";
  return {fonts.TextWidth(Font(), text), Font().line_height};
}

void TLabel::Paint(Painter& painter) {
  if (!transparent_) painter.FillRect({0, 0, Width(), Height()}, Color());
  int underline;
  const std::u32string text =
      LayoutText(Form().Application().Fonts(), Font(), caption_, &underline);
  painter.DrawText({0, 0}, Font(), text);
  if (underline >= 0 && underline < static_cast<int>(text.size())) {
    const std::u32string_view view(text);
    const int from = painter.TextWidth(Font(), view.substr(0, underline));
    const int to = painter.TextWidth(Font(), view.substr(0, underline + 1));
    // Just below the baseline, which sits about four fifths down the line.
    const int y = (Font().line_height * 4 + 4) / 5;
    painter.HLine(from, y, to - from, Font().color);
  }
}

}  // namespace toolkit
