# SPDX-License-Identifier: MIT
# That a build's longline holds an instruction of its search, or holds none,
# in the object compiled from longline.cpp:
#   cmake -DFOR=x86_64 -DWANT=holds|lacks -DPATTERN=REGEX -DPROCESSOR=P
#         -DOBJDUMP=objdump -DOBJECT=longline.cpp.o -P search.cmake
# A build for another processor than FOR skips: its search is another.  In
# CI, where every preset's check must run on the build it names, that is a
# failure, as a mistyped processor would skip for ever.
if(NOT WANT MATCHES "^(holds|lacks)$")
  message(FATAL_ERROR "the check wants \"${WANT}\": it must be holds or lacks")
endif()
if(NOT PROCESSOR STREQUAL FOR)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "the check is for ${FOR}, and this build is for ${PROCESSOR}: in CI it must run")
  endif()
  message("SKIPPED: the check is for ${FOR}, and this build is for ${PROCESSOR}")
  return()
endif()
if(NOT OBJDUMP)
  message(FATAL_ERROR "this build found no objdump")
endif()
execute_process(COMMAND ${OBJDUMP} -d ${OBJECT} OUTPUT_VARIABLE disassembly RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -d ${OBJECT} failed: ${failed}")
endif()
string(REGEX MATCH "[^\n]*${PATTERN}[^\n]*" found "${disassembly}")
if(WANT STREQUAL "holds" AND NOT found)
  message(FATAL_ERROR "${OBJECT} holds no ${PATTERN}, as its search should")
elseif(WANT STREQUAL "lacks" AND found)
  message(FATAL_ERROR "${OBJECT} holds ${PATTERN}, which its search should not:\n${found}")
endif()
message("${OBJECT} ${WANT} ${PATTERN}, as it should\n${found}")
