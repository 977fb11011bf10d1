// SPDX-License-Identifier: MIT
#include "platform/posix/save_road_posix.h"

#include <cerrno>

#include "platform/posix/posix_io.h"

namespace platform::posix {
namespace {

RoadChoice Refuse(int error_number) { return {Road::kRefused, ErrorCodeFromErrno(error_number)}; }

}  // namespace

RoadChoice ChooseRoad(const SaveFacts& facts) {
  const bool exists = facts.file_exists;
  if (exists) {
    // No write bit at all is the read-only attribute, for root as well; on
    // NTFS so are Windows' marks, as Windows' own writer takes them.
    constexpr uint32_t kRefusedMarks = kWindowsReadOnly | kWindowsHidden | kWindowsSystem;
    if (!facts.has_write_bit || (facts.windows_attributes & kRefusedMarks) != 0) {
      return Refuse(EACCES);
    }
    // A file of several names (a mod manager's hard link) stays the one file
    // all of them name; so does one in a folder that lets no new file take
    // its name.
    if (facts.link_count > 1 || facts.folder_refuses_renames || facts.in_place_asked) {
      return {Road::kInPlace};
    }
  }
  if (facts.create_error.value_or(0) != 0) {
    const int error = *facts.create_error;
    // A name with no room left for the temporary name's additions; a folder
    // that takes no new files but lets the file be written.
    if (error == ENAMETOOLONG) return {Road::kInPlace};
    if (exists && (error == EACCES || error == EPERM || error == EROFS)) return {Road::kInPlace};
    return Refuse(error);
  }
  // A new file would change the owner or group, or lose an attribute.
  if (exists && facts.attributes_lost.value_or(0) != 0) return {Road::kInPlace};
  if (facts.rename_error.value_or(0) != 0) {
    const int error = *facts.rename_error;
    // A file mounted over its name (a container's bind-mounted file), or a
    // folder that takes new files but lets none be renamed or removed (an
    // append-only one) or lets only its owner replace this file (a sticky
    // one): the file itself can still be written.
    if (exists && (error == EBUSY || error == EXDEV || error == EPERM || error == EACCES)) {
      return {Road::kInPlace};
    }
    return Refuse(error);
  }
  return {Road::kRenameOver};
}

}  // namespace platform::posix
