// SPDX-License-Identifier: MIT
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/program_file.h"

namespace platform {
namespace {

// Where `bytes` lie in the file of the program (the first object the loader
// lists), and the program's headers as loaded.
struct Place {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  bool found = false;
  // Set, like the headers below, only when `found` is true.
  int64_t offset = 0;
  const ElfW(Phdr) * headers = nullptr;
  ElfW(Half) header_count = 0;
};

int FindInProgram(dl_phdr_info* info, size_t, void* data) {
  auto* place = static_cast<Place*>(data);
  const auto address = reinterpret_cast<uintptr_t>(place->bytes);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    // Header addresses are relative to where the loader put the object.
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    // Measured against p_filesz, not p_memsz: what lies past it in memory is zero-filled and has
    // no place in the file.
    if (segment.p_type == PT_LOAD && address >= start &&
        address - start + place->size <= segment.p_filesz) {
      place->found = true;
      // A segment at file offset 0x1000 whose bytes begin 0x10 past its start gives 0x1010.
      place->offset = int64_t(segment.p_offset + (address - start));
      place->headers = info->dlpi_phdr;
      place->header_count = info->dlpi_phnum;
    }
  }
  return 1;  // the program alone
}

// Reads `size` bytes at `offset` of `file` into `out`; the count read.
size_t ReadAt(int file, int64_t offset, void* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    // pread may give fewer bytes than asked, hence the loop. It leaves the file position alone, so
    // reads do not disturb each other. An error ends the loop like the end of the file: callers
    // see only a short count.
    const ssize_t n =
        pread(file, static_cast<char*>(out) + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

// Whether `file` is the program's image: its headers are the loaded ones.
bool SameProgram(int file, const Place& place) {
  ElfW(Ehdr) header;
  // The counts must agree before the memcmp below, which would otherwise read past the loaded
  // headers.
  if (ReadAt(file, 0, &header, sizeof header) != sizeof header ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum != place.header_count) {
    return false;
  }
  std::vector<ElfW(Phdr)> headers(header.e_phnum);
  const size_t bytes = headers.size() * sizeof(ElfW(Phdr));
  struct stat status;
  return ReadAt(file, int64_t(header.e_phoff), headers.data(), bytes) == bytes &&
         std::memcmp(headers.data(), place.headers, bytes) == 0 && fstat(file, &status) == 0 &&
         place.offset + int64_t(place.size) <= int64_t(status.st_size);
}

}  // namespace

std::unique_ptr<ProgramFileBytes> ProgramFileBytes::Open(std::span<const uint8_t> bytes) {
  Place place;
  place.bytes = bytes.data();
  place.size = bytes.size();
  dl_iterate_phdr(FindInProgram, &place);
  // Bytes on the heap or in a shared library are not found.
  if (!place.found) return nullptr;
  const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (file < 0) return nullptr;
  // Started through the dynamic loader by hand, the process has the loader behind /proc/self/exe,
  // and its headers differ.
  if (!SameProgram(file, place)) {
    close(file);
    return nullptr;
  }
  // The object owns `file` from here and closes it in its destructor.
  return std::unique_ptr<ProgramFileBytes>(new ProgramFileBytes(file, place.offset, place.size));
}

ProgramFileBytes::~ProgramFileBytes() { close(file_); }

size_t ProgramFileBytes::Read(size_t offset, void* out, size_t count) const {
  // Checked first, as size_ - offset would wrap around. Of 100 bytes, asking 20 at offset 90 gives
  // 10.
  if (offset >= size_) return 0;
  return ReadAt(file_, offset_ + int64_t(offset), out, std::min(count, size_ - offset));
}

}  // namespace platform
