// SPDX-License-Identifier: MIT
// Which road a save takes on POSIX systems: a new file renamed over the old
// one, the old one written over in place, or none (the save refused). The
// choice is a pure function of what the save has learnt of the file and its
// folder so far, so that each road can be shown from a table of facts, also
// those that only root can arrange on real files.
#ifndef KELINI_PLATFORM_POSIX_SAVE_ROAD_POSIX_H_
#define KELINI_PLATFORM_POSIX_SAVE_ROAD_POSIX_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace platform::posix {

// The marks Windows gives a file, as NTFS keeps them (the attribute word
// that ntfs-3g and the kernel's ntfs3 show as "system.ntfs_attrib_be").
// Windows' writer refuses a file with any of the first three.
inline constexpr uint32_t kWindowsReadOnly = 0x01;
inline constexpr uint32_t kWindowsHidden = 0x02;
inline constexpr uint32_t kWindowsSystem = 0x04;

// What a new file could not be given of the old one's, one bit each.
inline constexpr unsigned kOwnerOrGroupLost = 1;       // this user may not give them
inline constexpr unsigned kExtendedAttributeLost = 2;  // ACLs among them
inline constexpr unsigned kWindowsAttributesLost = 4;  // NTFS's attribute word

// What the save knows, learnt in this order; a fact not yet learnt is empty.
struct SaveFacts {
  bool file_exists = false;
  // Of an existing file:
  bool has_write_bit = true;        // any of the permission bits' w
  uint32_t windows_attributes = 0;  // 0 where the file system keeps none
  nlink_t link_count = 1;
  bool folder_refuses_renames = false;  // marked append-only or immutable
  bool in_place_asked = false;  // by a test, to show the road where nothing else leads to it
  // errno of creating the temporary file, 0 where it was made.
  std::optional<int> create_error;
  // What the new file lacks once given the old one's attributes (bits above).
  std::optional<unsigned> attributes_lost;
  // errno of renaming the temporary file over the file, 0 where it was done.
  std::optional<int> rename_error;
};

enum class Road {
  kRenameOver,  // go on making the new file (and, with every fact in, rename it over the old)
  kInPlace,     // write over the file itself (where it does not exist yet, create it there)
  kRefused,     // raise `code`
};

struct RoadChoice {
  Road road;
  int code = 0;  // the I/O error code (platform/exception.h) of a refusal
};

// The road for what is known so far.
RoadChoice ChooseRoad(const SaveFacts& facts);

}  // namespace platform::posix

#endif  // KELINI_PLATFORM_POSIX_SAVE_ROAD_POSIX_H_
