// SPDX-License-Identifier: MIT
// The check list box: a single-selection list of texts, each with a check
// box. Rows are one line of the font high; a 2-pixel sunken frame; a vertical
// scroll bar only while the rows do not fit. Entries are kept whole, byte for
// byte, and shown decoded by DecodeForDisplay.
#ifndef KELINI_TOOLKIT_CHECK_LIST_BOX_H_
#define KELINI_TOOLKIT_CHECK_LIST_BOX_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/name_list.h"
#include "toolkit/bitmap.h"
#include "toolkit/control.h"

namespace toolkit {

// The entries' texts, in the order they were added: copies all in one
// buffer, and texts of one shared list held where that list keeps them; and
// each entry's check state, which the check list box shows and sets.
class TCheckListItems {
 public:
  // `entry_added` runs after each entry is added (the box repaints).
  explicit TCheckListItems(std::function<void()> entry_added)
      : entry_added_(std::move(entry_added)) {}
  TCheckListItems(const TCheckListItems&) = delete;
  TCheckListItems& operator=(const TCheckListItems&) = delete;

  // Appends a copy of `text` unchecked at the end and returns its index.
  // Never sorts. Raises platform::EOutOfResources("Unable to insert a line")
  // when the list cannot take another entry.
  int Add(std::string_view text);
  // Appends (*names)[i], i < names->size(), as Add does, but holds a share
  // of `names` rather than a copy of the text: the list keeps that share,
  // and whoever made `names` must never change them. The entries share one
  // list at most: a text of another is copied.
  int AddShared(const std::shared_ptr<const platform::NameList>& names, size_t i);
  // Room for `entries` more entries, so that adding them copies no entry
  // held; where memory is short, the list stays as it was and grows entry
  // by entry.
  void Reserve(size_t entries);
  int Count() const { return static_cast<int>(unmapped_ + mapped_.size()); }
  // The whole text of entry i, 0 <= i < Count(); valid until the next Add.
  // Raises platform::Exception for an index outside the list.
  std::string_view operator[](int i) const;

  // The same for i known to lie in the list: the box's own reads, unchecked.
  std::string_view Text(size_t i) const {
    if (i < unmapped_) return copies_[i];
    const uint32_t at = mapped_[i - unmapped_];
    return at & kShared ? (*shared_)[at & ~kShared] : copies_[at];
  }
  // Entry i's check state, i known to lie in the list. Entries are added
  // unchecked.
  bool CheckedAt(size_t i) const { return checked_[i]; }
  void SetCheckedAt(size_t i, bool checked) { checked_[i] = checked; }

 private:
  // Marks an entry of mapped_ that is a text of *shared_.
  static constexpr uint32_t kShared = uint32_t{1} << 31;
  // Room for one more entry in checked_ and, once entries are mapped, in
  // mapped_, so that adding one cannot fail halfway.
  void MakeRoomForOne();

  std::function<void()> entry_added_;
  // The texts copied, in the order added.
  platform::NameList copies_;
  // The list whose texts the entries hold shares of, once one was added.
  std::shared_ptr<const platform::NameList> shared_;
  // Entries [0, unmapped_) are copies_[i]; those after are mapped_, one word
  // each: an index into copies_, or kShared | an index into *shared_. Until
  // a share is added, every entry is unmapped (4 bytes a copy less).
  size_t unmapped_ = 0;
  std::vector<uint32_t> mapped_;
  std::vector<bool> checked_;
};

class TCheckListBox : public TControl {
 public:
  static constexpr int kCheckBoxSize = 13;
  // The check box's left within its row; its top is the row's.
  static constexpr int kCheckBoxLeft = 1;
  // The strip at a row's left in which any mouse press toggles the entry.
  static constexpr int kCheckColumnWidth = kCheckBoxSize + 2;
  static constexpr int kTextLeft = 17;
  static constexpr int kFrameWidth = 2;
  static constexpr int kScrollBarWidth = 17;

  explicit TCheckListBox(TForm& form);

  TCheckListItems Items;

  // Raises platform::Exception for an index outside the list.
  bool Checked(int i) const;
  // Writing the state it has does nothing; a change repaints that check box.
  void SetChecked(int i, bool checked);

  // The selected entry, or -1.
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int i);
  // The first row shown.
  int TopIndex() const { return top_index_; }
  void SetTopIndex(int i);
  // Scrolls the fewest rows that show entry i.
  void EnsureVisible(int i);
  int ItemHeight() const;
  // Whole rows that fit in the client area.
  int VisibleRows() const;
  bool ScrollBarVisible() const;
  // The client area (inside the frame, without the scroll bar), in control
  // coordinates.
  Rect RowsRect() const;
  // The entry whose row holds `y` (control coordinates), counting rows above
  // and below the client area on from the shown ones; may lie outside the
  // list (below 0, or Count() and on).
  int RowAt(int y) const;
  // The list's background; silver by default.
  toolkit::Color Color() const { return color_; }
  void SetColor(toolkit::Color color);

  // Fires after the user toggled an entry.
  TNotifyEvent OnClickCheck;

  bool IsWindowed() const override { return true; }
  bool CanFocus() const override { return Visible() && Enabled(); }
  void MouseDown(MouseButton button, uint32_t shift, int x, int y, int clicks) override;
  void MouseUp(MouseButton button, uint32_t shift, int x, int y) override;
  void MouseMove(uint32_t shift, int x, int y) override;
  void MouseWheel(int notches, uint32_t shift, int x, int y) override;
  void KeyDown(Key key, uint32_t shift) override;
  void CancelMode() override;
  void Paint(Painter& painter) override;

 private:
  // The scroll bar's parts, in control coordinates.
  struct ScrollBarLayout {
    Rect bar, up, down, track, thumb;
  };
  ScrollBarLayout ScrollBar() const;
  int MaxTopIndex() const;
  void Toggle(int i);
  void InvalidateRow(int i);
  void EntryAdded();
  void PaintRow(Painter& painter, int i, const Rect& row);
  void PaintScrollBar(Painter& painter);

  int item_index_ = -1;
  int top_index_ = 0;
  toolkit::Color color_;
  // Dragging the thumb: the pointer's offset into the thumb, or -1.
  int thumb_grab_ = -1;
  // The left button went down on a row: moves select the row under it.
  bool selecting_ = false;
};

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_CHECK_LIST_BOX_H_
