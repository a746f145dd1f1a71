# SPDX-License-Identifier: MIT
# Run at the end of an install: add each file it installed to FILES_FILE, with
# the DESTDIR it went under (a tab between), so that the uninstall target
# takes away what every install from this build folder made, into any
# prefix, and not only the last one that install_manifest.txt tells of.
set(lines "")
if(EXISTS "${FILES_FILE}")
  file(STRINGS "${FILES_FILE}" lines)
endif()
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  list(APPEND lines "$ENV{DESTDIR}\t${file}")
endforeach()
list(REMOVE_DUPLICATES lines)
string(REPLACE ";" "\n" text "${lines}")
file(WRITE "${FILES_FILE}" "${text}\n")
