# SPDX-License-Identifier: MIT
# Remove what the last install from this build folder made: the files that
# install_manifest.txt lists, then the folders that install_folders.txt says
# it made, each only once it is empty.
if(NOT EXISTS install_manifest.txt)
  message(FATAL_ERROR "Nothing was installed from this build folder: no install_manifest.txt")
endif()
file(STRINGS install_manifest.txt files)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
if(EXISTS install_folders.txt)
  file(STRINGS install_folders.txt folders)
  foreach(folder IN LISTS folders)
    # rmdir takes away an empty folder and leaves any other as it is.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE kept ERROR_QUIET)
    if(kept EQUAL 0)
      message(STATUS "Removing ${folder}")
    endif()
  endforeach()
  # Done with: a later install notes afresh what it makes.
  file(REMOVE install_folders.txt)
endif()
