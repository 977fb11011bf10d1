// SPDX-License-Identifier: MIT
#include "toolkit/check_list_box.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

#include "platform/exception.h"
#include "toolkit/painter.h"
#include "toolkit/system_colors.h"
#include "toolkit/text_codec.h"

namespace toolkit {
namespace {

// Stores the entries of a check list, turns pointer, wheel and key input into changes of
// selection, check marks and scroll position, and paints rows and scroll bar. The layout is not
// kept but worked out from the control's size, font, entry count and top_index_ when needed, so
// hit tests and painting agree. Input handlers change state through SetItemIndex, SetTopIndex or
// Toggle, which mark areas for a later Paint.
constexpr int kWheelRows = 3;
constexpr int kMinThumb = 8;

// The tick in a 13 x 13 box: for each column, the first of three rows.
constexpr struct { int x, y; } kTick[] = {{3, 5}, {4, 6}, {5, 7}, {6, 6}, {7, 5}, {8, 4}, {9, 3}};

void DrawArrow(Painter& painter, const Rect& button, bool up) {
  const int cx = button.left + button.width / 2, cy = button.top + button.height / 2;
  for (int i = 0; i < 4; ++i) {
    const int y = up ? cy - 2 + i : cy + 1 - i;
    painter.HLine(cx - i, y, 2 * i + 1, kColorWindowText);
  }
}

}  // namespace

void TCheckListItems::Reserve(size_t entries) {
  try {
    checked_.reserve(checked_.size() + entries);
    mapped_.reserve(mapped_.size() + entries);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

void TCheckListItems::MakeRoomForOne() {
  if (Count() >= INT_MAX) throw platform::EOutOfResources("Unable to insert a line");
  try {
    // The + 64 gets growth going from capacity 0. mapped_ needs no such term, as it is grown here
    // only once it holds something.
    if (checked_.size() == checked_.capacity()) checked_.reserve(2 * checked_.capacity() + 64);
    if (!mapped_.empty() && mapped_.size() == mapped_.capacity()) {
      mapped_.reserve(2 * mapped_.capacity());
    }
  } catch (const std::bad_alloc&) {
    throw platform::EOutOfResources("Unable to insert a line");
  } catch (const std::length_error&) {
    throw platform::EOutOfResources("Unable to insert a line");
  }
}

int TCheckListItems::Add(std::string_view text) {
  MakeRoomForOne();
  try {
    copies_.push_back(text);
  } catch (const std::bad_alloc&) {
    throw platform::EOutOfResources("Unable to insert a line");
  } catch (const std::length_error&) {
    throw platform::EOutOfResources("Unable to insert a line");
  }
  if (mapped_.empty()) {
    ++unmapped_;
  } else {
    mapped_.push_back(static_cast<uint32_t>(copies_.size() - 1));
  }
  checked_.push_back(false);
  entry_added_();
  return Count() - 1;
}

int TCheckListItems::AddShared(const std::shared_ptr<const platform::NameList>& names, size_t i) {
  if ((shared_ != nullptr && shared_ != names) || i >= kShared) return Add((*names)[i]);
  MakeRoomForOne();
  if (mapped_.empty()) {
    try {
      mapped_.reserve(64);
    } catch (const std::bad_alloc&) {
      throw platform::EOutOfResources("Unable to insert a line");
    }
  }
  shared_ = names;
  mapped_.push_back(kShared | static_cast<uint32_t>(i));
  checked_.push_back(false);
  entry_added_();
  return Count() - 1;
}

std::string_view TCheckListItems::operator[](int i) const {
  if (i < 0 || i >= Count())
    throw platform::Exception("List index out of bounds (" + std::to_string(i) + ")");
  return Text(static_cast<size_t>(i));
}

TCheckListBox::TCheckListBox(TForm& form)
    : TControl(form), Items([this] { EntryAdded(); }), color_(kColorSilver) {}

bool TCheckListBox::Checked(int i) const {
  (void)Items[i];
  return Items.CheckedAt(static_cast<size_t>(i));
}

void TCheckListBox::SetChecked(int i, bool checked) {
  if (Checked(i) == checked) return;
  Items.SetCheckedAt(static_cast<size_t>(i), checked);
  InvalidateRow(i);
}

void TCheckListBox::SetItemIndex(int i) {
  if (i < -1 || i >= Items.Count()) i = -1;
  if (i == item_index_) return;
  // Without a selection the focus rectangle is drawn on row 0, so that row stands in for -1.
  InvalidateRow(item_index_ < 0 ? 0 : item_index_);
  item_index_ = i;
  InvalidateRow(item_index_ < 0 ? 0 : item_index_);
}

void TCheckListBox::SetTopIndex(int i) {
  i = std::clamp(i, 0, MaxTopIndex());
  if (i == top_index_) return;
  top_index_ = i;
  Invalidate();
}

void TCheckListBox::SetColor(toolkit::Color color) {
  color_ = color;
  Invalidate();
}

// At least 1, since VisibleRows and RowAt divide by it.
int TCheckListBox::ItemHeight() const { return std::max(1, Font().line_height); }

// A height of 100 with 13-pixel rows gives (100 - 4) / 13 = 7; the 5 pixels left over show part of
// an eighth row.
int TCheckListBox::VisibleRows() const {
  return std::max(1, (Height() - 2 * kFrameWidth) / ItemHeight());
}

bool TCheckListBox::ScrollBarVisible() const { return Items.Count() > VisibleRows(); }

// The bar takes only width while VisibleRows looks only at height, so showing it cannot change
// whether it is needed.
Rect TCheckListBox::RowsRect() const {
  Rect client{kFrameWidth, kFrameWidth, Width() - 2 * kFrameWidth, Height() - 2 * kFrameWidth};
  if (ScrollBarVisible()) client.width -= kScrollBarWidth;
  return client;
}

int TCheckListBox::MaxTopIndex() const { return std::max(0, Items.Count() - VisibleRows()); }

TCheckListBox::ScrollBarLayout TCheckListBox::ScrollBar() const {
  ScrollBarLayout s;
  const Rect rows = RowsRect();
  s.bar = {rows.Right(), rows.top, kScrollBarWidth, rows.height};
  const int arrow = std::min(kScrollBarWidth, s.bar.height / 2);
  s.up = {s.bar.left, s.bar.top, kScrollBarWidth, arrow};
  s.down = {s.bar.left, s.bar.Bottom() - arrow, kScrollBarWidth, arrow};
  s.track = {s.bar.left, s.up.Bottom(), kScrollBarWidth, s.down.top - s.up.Bottom()};
  const int count = std::max(1, Items.Count());
  // With a track of 62 pixels and 7 of 20 entries visible, the thumb is 62 * 7 / 20 = 21 high; top
  // index 6 of 13 then puts it (62 - 21) * 6 / 13 = 18 pixels down.
  int thumb = std::max(kMinThumb, s.track.height * VisibleRows() / count);
  thumb = std::min(thumb, s.track.height);
  const int max_top = MaxTopIndex();
  const int offset = max_top > 0 ? (s.track.height - thumb) * top_index_ / max_top : 0;
  s.thumb = {s.bar.left, s.track.top + offset, kScrollBarWidth, thumb};
  return s;
}

// OnClickCheck is called here and not in SetChecked, so changes made by the program do not fire
// it; the handler sees the new state.
void TCheckListBox::Toggle(int i) {
  SetChecked(i, !Checked(i));
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::EnsureVisible(int i) {
  if (i < 0) return;
  if (i < top_index_) {
    SetTopIndex(i);
  } else if (i >= top_index_ + VisibleRows()) {
    SetTopIndex(i - VisibleRows() + 1);
  }
}

void TCheckListBox::InvalidateRow(int i) {
  if (WhollyMarked()) return;
  const Rect rows = RowsRect();
  Invalidate(Rect{rows.left, rows.top + (i - top_index_) * ItemHeight(), rows.width, ItemHeight()}
                 .Intersect(rows));
}

int TCheckListBox::RowAt(int y) const {
  // Rounded down, also above the first row.
  return top_index_ + FloorDiv(y - RowsRect().top, ItemHeight());
}

void TCheckListBox::EntryAdded() { Invalidate(); }

void TCheckListBox::MouseDown(MouseButton button, uint32_t, int x, int y, int) {
  if (ScrollBarVisible() && ScrollBar().bar.Contains({x, y})) {
    if (button != MouseButton::kLeft) return;
    const ScrollBarLayout s = ScrollBar();
    if (s.up.Contains({x, y})) {
      SetTopIndex(top_index_ - 1);
    } else if (s.down.Contains({x, y})) {
      SetTopIndex(top_index_ + 1);
    } else if (s.thumb.Contains({x, y})) {
      thumb_grab_ = y - s.thumb.top;
    } else if (y < s.thumb.top) {
      SetTopIndex(top_index_ - VisibleRows());
    } else {
      SetTopIndex(top_index_ + VisibleRows());
    }
    return;
  }
  const Rect rows = RowsRect();
  if (!rows.Contains({x, y})) return;
  const int row = RowAt(y);
  if (row >= Items.Count()) return;
  if (button == MouseButton::kLeft) {
    SetItemIndex(row);
    EnsureVisible(row);
    selecting_ = true;
  }
  // row was found before EnsureVisible could scroll, so the entry pressed is toggled even if
  // another now lies under the pointer. The other buttons toggle too, without selecting.
  if (x - rows.left < kCheckColumnWidth) Toggle(row);
}

void TCheckListBox::MouseUp(MouseButton button, uint32_t, int, int) {
  if (button == MouseButton::kLeft) CancelMode();
}

void TCheckListBox::MouseMove(uint32_t shift, int x, int y) {
  TControl::MouseMove(shift, x, y);
  if (selecting_ && Items.Count() > 0) {
    // Clamping to the whole rows shown means that a drag past the edge does not scroll. The list
    // must not be empty, or last_shown would be -1, below top_index_.
    const int last_shown = std::min(Items.Count(), top_index_ + VisibleRows()) - 1;
    SetItemIndex(std::clamp(RowAt(y), top_index_, last_shown));
    return;
  }
  if (thumb_grab_ < 0) return;
  const ScrollBarLayout s = ScrollBar();
  const int travel = s.track.height - s.thumb.height;
  if (travel <= 0) return;
  const int offset = std::clamp(y - thumb_grab_ - s.track.top, 0, travel);
  // The reverse of the offset in ScrollBar, rounded to the nearest: with travel 41 and 13 as the
  // highest top index, offset 18 gives (234 + 20) / 41 = 6.
  SetTopIndex((offset * MaxTopIndex() + travel / 2) / travel);
}

void TCheckListBox::MouseWheel(int notches, uint32_t, int, int) {
  SetTopIndex(top_index_ - notches * kWheelRows);
}

namespace {

// Where a key moves the selection: from the selected entry, the first or the
// last, by `rows` rows and `pages` pages.
struct KeyMove {
  enum class From { kSelected, kFirst, kLast };
  Key key;
  From from;
  int rows;
  int pages;
};
constexpr KeyMove kKeyMoves[] = {
    {Key::kUp, KeyMove::From::kSelected, -1, 0},
    {Key::kLeft, KeyMove::From::kSelected, -1, 0},
    {Key::kDown, KeyMove::From::kSelected, 1, 0},
    {Key::kRight, KeyMove::From::kSelected, 1, 0},
    {Key::kPageUp, KeyMove::From::kSelected, 0, -1},
    {Key::kPageDown, KeyMove::From::kSelected, 0, 1},
    {Key::kHome, KeyMove::From::kFirst, 0, 0},
    {Key::kEnd, KeyMove::From::kLast, 0, 0},
};

}  // namespace

void TCheckListBox::KeyDown(Key key, uint32_t) {
  const int count = Items.Count();
  if (count == 0) return;
  if (key == Key::kSpace) {
    if (item_index_ >= 0) Toggle(item_index_);
    return;
  }
  const auto move = std::ranges::find(kKeyMoves, key, &KeyMove::key);
  if (move == std::end(kKeyMoves)) return;
  // With nothing selected this is -1, so Down goes to entry 0, and Up is clamped to 0 as well.
  const int from = move->from == KeyMove::From::kFirst  ? 0
                   : move->from == KeyMove::From::kLast ? count - 1
                                                        : item_index_;
  // One row less than is visible, so a page move keeps one row in view; at least 1, or the page
  // keys would stand still in a one-row list.
  const int page = std::max(1, VisibleRows() - 1);
  const int target = std::clamp(from + move->rows + move->pages * page, 0, count - 1);
  SetItemIndex(target);
  EnsureVisible(target);
}

void TCheckListBox::CancelMode() {
  thumb_grab_ = -1;
  selecting_ = false;
}

void TCheckListBox::PaintRow(Painter& painter, int i, const Rect& row) {
  const bool selected = i == item_index_;
  painter.FillRect({row.left, row.top, kCheckColumnWidth, row.height}, color_);
  const Rect box{row.left + kCheckBoxLeft, row.top, kCheckBoxSize, kCheckBoxSize};
  painter.SunkenFrame(box);
  painter.FillRect({box.left + 2, box.top + 2, box.width - 4, box.height - 4}, kColorWindow);
  if (Items.CheckedAt(static_cast<size_t>(i))) {
    for (const auto& t : kTick) painter.VLine(box.left + t.x, box.top + t.y, 3, kColorWindowText);
  }
  const Rect text_part{row.left + kCheckColumnWidth, row.top, row.width - kCheckColumnWidth,
                       row.height};
  painter.FillRect(text_part, selected ? kColorHighlight : color_);
  FontStyle font = Font();
  if (selected) font.color = kColorHighlightText;
  painter.Save();
  painter.ClipTo(text_part);
  painter.DrawText({row.left + kTextLeft, row.top}, font,
                   DecodeForDisplay(Items.Text(static_cast<size_t>(i))));
  painter.Restore();
}

void TCheckListBox::PaintScrollBar(Painter& painter) {
  const ScrollBarLayout s = ScrollBar();
  painter.FillRect(s.track, kColorLight);
  for (const Rect& button : {s.up, s.down, s.thumb}) {
    painter.FillRect(button, kColorBtnFace);
    painter.RaisedFrame(button);
  }
  DrawArrow(painter, s.up, true);
  DrawArrow(painter, s.down, false);
}

void TCheckListBox::Paint(Painter& painter) {
  painter.SunkenFrame({0, 0, Width(), Height()});
  const Rect rows = RowsRect();
  painter.FillRect(rows, color_);
  painter.Save();
  painter.ClipTo(rows);
  const int caret = item_index_ >= 0 ? item_index_ : 0;
  for (int i = top_index_, y = rows.top; i < Items.Count() && y < rows.Bottom();
       ++i, y += ItemHeight()) {
    const Rect row{rows.left, y, rows.width, ItemHeight()};
    // The loop header still moves y on, so skipping a row saves its drawing and decoding without
    // shifting those below.
    if (row.Intersect(painter.Clip()).Empty()) continue;
    PaintRow(painter, i, row);
    if (Focused() && i == caret) {
      painter.FocusRect(
          {row.left + kCheckColumnWidth, y, row.width - kCheckColumnWidth, row.height});
    }
  }
  // The scroll bar lies outside rows, so the row clip must be gone before it is painted.
  painter.Restore();
  if (ScrollBarVisible()) PaintScrollBar(painter);
}

}  // namespace toolkit
