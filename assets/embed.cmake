# SPDX-License-Identifier: MIT
# Writes a C++ source whose one function returns the bytes of a file.
#   cmake -DINPUT=<file> -DOUTPUT=<.cpp> -DNAMESPACE=<ns> -DFUNCTION=<name>
#         [-DSECTION=<name>] -P embed.cmake
# With SECTION, the bytes go into the object file's section of that name.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){20})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
set(placement "")
if(SECTION)
  set(placement " __attribute__((section(\"${SECTION}\")))")
endif()
file(WRITE "${OUTPUT}.tmp" "// The bytes of ${name}, written by embed.cmake at build time.
#include <cstdint>
#include <span>

namespace ${NAMESPACE} {

std::span<const uint8_t> ${FUNCTION}();

std::span<const uint8_t> ${FUNCTION}() {
  static constexpr uint8_t kBytes[]${placement} = {
    ${bytes}
  };
  return kBytes;
}

}  // namespace ${NAMESPACE}
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
