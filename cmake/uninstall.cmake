# SPDX-License-Identifier: MIT
# Remove what the installs from this build folder put under the DESTDIR given
# now (none unless given): the files install_files.txt lists for it, then the
# folders that install_folders.txt says the installs made, each only once it
# is empty.  What was installed under another DESTDIR stays listed, for an
# uninstall with that one.
set(destdir "$ENV{DESTDIR}")

# Write what is left of a list back to its file, or remove the file when
# nothing is.
function(keep file entries)
  if(entries)
    string(REPLACE ";" "\n" text "${entries}")
    file(WRITE ${file} "${text}\n")
  else()
    file(REMOVE ${file})
  endif()
endfunction()

if(NOT EXISTS install_files.txt)
  message(FATAL_ERROR "Nothing was installed from this build folder: no install_files.txt")
endif()
file(STRINGS install_files.txt entries)
set(kept "")
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "\t" tab)
  string(SUBSTRING "${entry}" 0 ${tab} under)
  math(EXPR after "${tab} + 1")
  string(SUBSTRING "${entry}" ${after} -1 file)
  if(NOT under STREQUAL destdir)
    list(APPEND kept "${entry}")
  elseif(EXISTS "${under}${file}" OR IS_SYMLINK "${under}${file}")
    message(STATUS "Removing ${under}${file}")
    file(REMOVE "${under}${file}")
  endif()
endforeach()
keep(install_files.txt "${kept}")

if(EXISTS install_folders.txt)
  file(STRINGS install_folders.txt folders)
  set(left "")
  foreach(folder IN LISTS folders)
    # rmdir takes away an empty folder and leaves any other as it is.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE kept_folder ERROR_QUIET)
    if(kept_folder EQUAL 0)
      message(STATUS "Removing ${folder}")
    else()
      list(APPEND left "${folder}")
    endif()
  endforeach()
  # The folders still there stay noted, for the installs still there.
  keep(install_folders.txt "${left}")
endif()
