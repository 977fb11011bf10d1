// SPDX-License-Identifier: MIT
#include "toolkit/error_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/painter.h"
#include "toolkit/system_colors.h"
#include "toolkit/text_codec.h"

namespace toolkit {
namespace {

// Builds and runs a modal message window. The constructor splits and decodes the text into lines,
// measures them to size the window, and only then places the button, whose position is worked out
// from the client size. Painting uses the same lines, fonts and margins as the measuring, so the
// two must change together. A click or a key only sets a flag, which the condition given to the
// modal loop turns into a result.
constexpr int kMargin = 12;
constexpr int kCaptionHeight = 20;
constexpr int kIconSize = 32;
constexpr Size kButtonSize{75, 23};
constexpr Color kStopRed = Rgb(204, 0, 0);
constexpr Color kStopEdge = Rgb(128, 0, 0);
constexpr Color kBorder = Rgb(100, 100, 100);

// Splits at line feeds and drops one carriage return at a line's end, so "a\r\nb" gives "a" and
// "b". The result is never empty: an empty text gives one empty line, and a final line feed adds
// an empty last line that counts in the height.
std::vector<std::u32string> Lines(const std::string& text) {
  std::vector<std::u32string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(DecodeForDisplay(line));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Shared by Paint and Needed, so that the caption is measured in the bold face it is drawn in.
FontStyle CaptionFont(const FontStyle& font) {
  FontStyle caption = font;
  caption.bold = true;
  caption.color = kColorCaptionText;
  return caption;
}

// The stop icon: a red disc with a white cross.
void DrawStopIcon(Painter& painter, Point at) {
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // 15.5 is the middle of pixels 0 to 31, which keeps the disc symmetric; the corner pixel has
      // d2 = 480.5, above 240.25, and keeps the background.
      const double dx = x - 15.5, dy = y - 15.5, d2 = dx * dx + dy * dy;
      if (d2 > 15.5 * 15.5) continue;
      Color c = d2 > 14.0 * 14.0 ? kStopEdge : kStopRed;
      // Offsets from the middle end in .5, so the bounds keep the cross within pixels 9 to 22, and
      // each diagonal is three pixels wide in a row.
      const bool on_cross = (std::abs(dx - dy) < 2.0 || std::abs(dx + dy) < 2.0) &&
                            std::abs(dx) < 7.5 && std::abs(dy) < 7.5;
      if (on_cross) c = kColorWindow;
      painter.SetPixel(at.x + x, at.y + y, c);
    }
  }
}

// The box's face: frame, caption bar, icon and text.
class Face : public TControl {
 public:
  Face(TForm& form, const std::string& text) : TControl(form), lines_(Lines(text)) {}

  void Paint(Painter& painter) override {
    const Rect all{0, 0, Width(), Height()};
    painter.FillRect(all, kColorBtnFace);
    painter.FillRect({1, 1, Width() - 2, kCaptionHeight}, kColorCaption);
    painter.DrawText({6, 1 + (kCaptionHeight - Font().line_height) / 2}, CaptionFont(Font()),
                     DecodeForDisplay(Form().Caption()));
    for (int x : {0, Width() - 1}) painter.VLine(x, 0, Height(), kBorder);
    for (int y : {0, Height() - 1}) painter.HLine(0, y, Width(), kBorder);
    const int body = kCaptionHeight + 1 + kMargin;
    DrawStopIcon(painter, {kMargin, body});
    const int text_height = static_cast<int>(lines_.size()) * Font().line_height;
    int y = body + std::max(0, (kIconSize - text_height) / 2);
    for (const auto& line : lines_) {
      painter.DrawText({TextLeft(), y}, Font(), line);
      y += Font().line_height;
    }
  }

  static int TextLeft() { return kMargin + kIconSize + kMargin; }
  Size Needed(FontEngine& fonts) const {
    int width = fonts.TextWidth(CaptionFont(Font()), DecodeForDisplay(Form().Caption())) + 40;
    for (const auto& line : lines_)
      width = std::max(width, TextLeft() + fonts.TextWidth(Font(), line) + kMargin);
    width = std::max(width, kButtonSize.width + 2 * kMargin);
    const int text_height = static_cast<int>(lines_.size()) * Font().line_height;
    const int height = kCaptionHeight + 1 + kMargin + std::max(kIconSize, text_height) + kMargin +
                       kButtonSize.height + kMargin;
    return {width, height};
  }

 private:
  std::vector<std::u32string> lines_;
};

class OkButton : public TControl {
 public:
  explicit OkButton(TForm& form) : TControl(form) {}

  void MouseDown(MouseButton button, uint32_t, int, int, int) override {
    if (button == MouseButton::kLeft) SetPressed(true);
  }
  // Dragging off the button with the left button held raises it again, and dragging back sinks it.
  void MouseMove(uint32_t shift, int x, int y) override {
    if (shift & kLeftButton) SetPressed(Rect{0, 0, Width(), Height()}.Contains({x, y}));
  }
  void MouseUp(MouseButton, uint32_t, int, int) override { SetPressed(false); }
  // Losing the capture must also raise the button, or it would stay drawn sunken.
  void CancelMode() override { SetPressed(false); }

  void Paint(Painter& painter) override {
    const Rect all{0, 0, Width(), Height()};
    painter.FillRect(all, kColorBtnFace);
    if (pressed_) {
      painter.SunkenFrame(all);
    } else {
      painter.RaisedFrame(all);
    }
    const std::u32string label = U"OK";
    const int shift = pressed_ ? 1 : 0;
    painter.DrawText({(Width() - painter.TextWidth(Font(), label)) / 2 + shift,
                      (Height() - Font().line_height) / 2 + shift},
                     Font(), label);
    painter.FocusRect({4, 4, Width() - 8, Height() - 8});
  }

 private:
  void SetPressed(bool pressed) {
    // Moves arrive repeatedly during a drag; only a change of state repaints.
    if (pressed == pressed_) return;
    pressed_ = pressed;
    Invalidate();
  }
  bool pressed_ = false;
};

}  // namespace

std::string ErrorBoxText(const std::string& message) {
  // The cast makes bytes from 128 up, as in UTF-8 letters, count as above "." even where char is
  // signed. "Why?" becomes "Why?.", while "Stop!" stays as it is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

TErrorBox::TErrorBox(TApplication& application, std::string caption, std::string text)
    : TForm(application), text_(std::move(text)) {
  SetCaption(std::move(caption));
  SetBorderStyle(BorderStyle::kDialog);
  SetBorderIcons({BorderIcon::kSystemMenu});
  Face* face = Add<Face>(text_);
  const Size size = face->Needed(application.Fonts());
  SetClientWidth(size.width);
  SetClientHeight(size.height);
  face->SetBounds(0, 0, size.width, size.height);
  OkButton* ok = Add<OkButton>();
  // Valid only once the client size is set: a height of 112 puts the button's top at 77.
  const Rect button = OkButtonRect();
  ok->SetBounds(button.left, button.top, button.width, button.height);
  ok->OnClick = [this](TObject*) { Dismiss(); };
  const int body = kCaptionHeight + 1 + kMargin;
  AddPaintedPart({PaintedPart::Kind::kText,
                  text_,
                  {Face::TextLeft(), body, size.width - Face::TextLeft() - kMargin,
                   std::max(kIconSize, button.top - kMargin - body)}});
  AddPaintedPart({PaintedPart::Kind::kButton, "OK", button});
}

Rect TErrorBox::OkButtonRect() const {
  return {(ClientWidth() - kButtonSize.width) / 2, ClientHeight() - kMargin - kButtonSize.height,
          kButtonSize.width, kButtonSize.height};
}

void TErrorBox::Dismiss() { dismissed_ = true; }

void TErrorBox::KeyDown(Key key, uint32_t) {
  if (key == Key::kReturn || key == Key::kSpace || key == Key::kEscape) Dismiss();
}

// The flag is tested before visibility, so a dismissed box gives kMrOk, and one merely hidden
// gives kMrCancel.
void TErrorBox::Execute() {
  Show();
  // A close request of the box hides it: a dismissal too.
  Application().ModalLoop([this] { return dismissed_ ? kMrOk : Visible() ? kMrNone : kMrCancel; });
  Hide();
}

}  // namespace toolkit
