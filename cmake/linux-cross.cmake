# SPDX-License-Identifier: MIT
# Cross-build for another Linux host with Debian's cross compilers:
#   cmake -S . -B build-HOST -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake \
#         -DCROSS_TRIPLE=TRIPLE
# CROSS_TRIPLE is Debian's name of the host, as each host's preset in
# CMakePresets.json gives it; the compiler is TRIPLE-g++.  The tests run the
# programs under qemu-user where it is installed; 32-bit x86 programs run
# on an x86-64 kernel as they are.
set(CROSS_TRIPLE "" CACHE STRING "Debian's name of the host to build for")
if(NOT CROSS_TRIPLE)
  message(FATAL_ERROR "Give the host to build for: -DCROSS_TRIPLE=TRIPLE, as the presets do")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLE)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${CROSS_TRIPLE}")
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No GoogleTest is packaged for these hosts: the tests build Debian's
# sources of it (package googletest).

# qemu-user names its programs after the CPU, with names of its own for some.
set(qemu_cpu ${CMAKE_SYSTEM_PROCESSOR})
if(qemu_cpu STREQUAL "powerpc64le")
  set(qemu_cpu ppc64le)
endif()
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$")
  find_program(QEMU NAMES qemu-${qemu_cpu}-static qemu-${qemu_cpu})
  if(QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU} -L /usr/${CROSS_TRIPLE})
  endif()
endif()
