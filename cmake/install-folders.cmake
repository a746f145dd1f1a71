# SPDX-License-Identifier: MIT
# Run at the start of an install: note in FOLDERS_FILE, deepest first, each
# folder of the layout (FOLDERS, relative to the prefix) that does not exist
# yet and that the install will therefore make, so that uninstall can take
# them away again.  A later install finds those folders there, so what an
# earlier one noted is kept until the uninstall.
set(made "")
if(EXISTS "${FOLDERS_FILE}")
  file(STRINGS "${FOLDERS_FILE}" made)
endif()
foreach(folder IN LISTS FOLDERS)
  set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
  set(here "")
  while(NOT EXISTS "${path}")
    list(APPEND here "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
  list(APPEND made ${here})
endforeach()
list(REMOVE_DUPLICATES made)
list(SORT made)  # a folder before what is in it, so reversed, deepest first
list(REVERSE made)
string(REPLACE ";" "\n" lines "${made}")
file(WRITE "${FOLDERS_FILE}" "${lines}\n")
