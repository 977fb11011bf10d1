// SPDX-License-Identifier: MIT
// The in-place replacement, shared by the file systems: a new content written
// over an existing file, for where a new file cannot be put in its place.
#ifndef KELINI_PLATFORM_IN_PLACE_FILE_H_
#define KELINI_PLATFORM_IN_PLACE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

// The steps an OS gives for an open file; each raises EInOutError on failure.
class InPlaceSteps {
 public:
  virtual ~InPlaceSteps() = default;
  // Writes all n bytes at `offset`, in one call unless the system writes fewer.
  virtual void WriteAt(const char* data, size_t n, uint64_t offset) = 0;
  // Flushes what was written to stable storage.
  virtual void Sync() = 0;
  // Sets the file to `size` bytes: cuts it, or grows it with NUL bytes.
  virtual void Truncate(uint64_t size) = 0;
  // Makes the file `size` bytes long (longer than it is), the new bytes NUL.
  virtual void Grow(uint64_t size) = 0;
  // The unit in which DropFront takes its lengths; 0 where it cannot.
  virtual uint64_t DropUnit() { return 0; }
  // Removes the first n bytes (a multiple of DropUnit, short of the end), the
  // rest moving to the start, in one step that a kill cannot cut, though the
  // file's size may be set in a second step (the bytes past the new end then
  // read as NUL until it is). False, changing nothing, where the file system
  // cannot.
  virtual bool DropFront(uint64_t /*n*/) { return false; }
  // Whether a power cut leaves DropFront done or not done, never part done
  // (ext4 drops in one journal transaction; XFS frees the range, moves the
  // data and sets the size in transactions of their own).
  virtual bool DropIsOneStepOnDisk() { return false; }
};

// A new content gathered in memory and written over the file at Commit,
// whole, in steps ordered so that the file reads, by the rules of its text
// format (`ending`: nothing after the mark is read), as its old data or its new data whenever the
// process is killed (a write never stops inside a page of the file when the
// process is killed, but may stop between two) or the power is cut (every
// step before a flush is on disk after it; between two flushes a page is
// written whole or not at all, and the size and the map of the file's blocks
// change in the order they were changed, before or after the pages), except:
// - where both exceed `page_size` bytes on a file system that cannot drop a
//   file's front: one write of the new content's changed pages over the old
//   ones, which a kill or a power cut may leave part done;
// - where a drop frees the front before it moves the data, as steps of its
//   own (XFS): a power cut between them leaves the new content behind NUL
//   bytes;
// - where the old data end neither in a line end nor in the mark (none after
//   their last line, which this program never writes) and the new content
//   is longer: a mark after them makes the file a byte longer, and a power
//   cut may leave that length without the byte;
// - where the new content does not end in a line end (a last line without
//   it) and is shorter: it is followed by a mark until the file is cut to
//   its length, and that cut zeroes the mark.
// Bytes that do not change are not written. Where the old data end within
// the first 512-byte sector, the rest of the first page goes in behind their
// mark too, and the last write is of that one sector, which a drive that
// writes only its sectors whole writes whole; elsewhere, where the drop is
// one step on disk, it is taken whenever the first page would change in more
// than one sector; elsewhere again such a drive can tear that one write of
// the first page. The old bytes are put back when a step fails.
class InPlaceFile : public WritableFile {
 public:
  InPlaceFile(std::unique_ptr<InPlaceSteps> steps, std::string old_bytes, size_t page_size,
              const DataEnding& ending);
  ~InPlaceFile() override;

  void Write(const char* data, size_t n) override;
  void Commit() override;

 private:
  void WriteOver();
  bool FrontChangesInOneSector() const;
  size_t Front() const;
  void WriteWithinFirstPage();
  void WriteBehindTheMarkThenFront();
  bool WriteBehindThenDropFront();
  void WriteOverTheFront();
  void WriteHeldBackThenCut();
  std::string HeldBack() const;
  void PutHeldBackByte();
  size_t OldDataEnd() const;
  bool OldDataEndBefore(size_t limit) const;
  bool EndOldDataBefore(size_t limit);
  // Each gives whether it took a step.
  bool Put(size_t offset, std::string_view bytes);
  bool SetSize(size_t size);
  void MarkChanged(size_t from, size_t to);
  void Restore();
  size_t DataEnd(std::string_view bytes) const;
  size_t LastLineEnd(std::string_view data) const;

  std::unique_ptr<InPlaceSteps> steps_;
  std::string old_bytes_;
  size_t page_size_;
  const DataEnding ending_;
  std::string content_;
  std::string file_;  // what the file holds, by the steps taken
  // The old bytes that a step began to change, as one range.
  size_t changed_from_ = SIZE_MAX;
  size_t changed_to_ = 0;
  bool started_ = false;       // Commit has begun to change the file
  bool file_unknown_ = false;  // a failed drop left the file's bytes unknown
  bool drop_refused_ = false;  // the file system refused a drop
  bool committed_ = false;
};

}  // namespace platform

#endif  // KELINI_PLATFORM_IN_PLACE_FILE_H_
