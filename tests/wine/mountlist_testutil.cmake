# SPDX-License-Identifier: MIT
# kelini_mountlist_testutil for the Windows build: the fault-injecting file
# system of tests/mountlist, and the folder helpers of temp_folder.h on Win32.
# Whatever links it gets the POSIX calls the shared tests make.
add_library(kelini_mountlist_testutil STATIC
  ${PROJECT_SOURCE_DIR}/tests/mountlist/fault_injection_file_system.cpp
  ${PROJECT_SOURCE_DIR}/tests/mountlist/folder_files.cpp
  ${PROJECT_SOURCE_DIR}/tests/wine/temp_folder_win32.cpp
)
target_compile_options(kelini_mountlist_testutil PUBLIC
  -include ${PROJECT_SOURCE_DIR}/tests/wine/posix_calls_win32.h)
target_link_libraries(kelini_mountlist_testutil PUBLIC kelini_mountlist GTest::gtest)
