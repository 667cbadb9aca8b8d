# Writes the install manifest (see src/core/update/InstallManifest.h): one line
# "<SHA-256>  <path>" for every file the install step put below the program's folder, so that
# a later update's "delete the old version" removes exactly these and leaves every other file
# of the folder alone. Runs at the end of the install step (install(SCRIPT)), where
# CMAKE_INSTALL_MANIFEST_FILES lists what was installed; can also run alone with -P.
#   RFTOOL_MANIFEST_ROOT  the program's folder (absolute, DESTDIR included)
#   RFTOOL_MANIFEST_NAME  the manifest's file name, "<tool name>.manifest"
foreach(input RFTOOL_MANIFEST_ROOT RFTOOL_MANIFEST_NAME)
  if(NOT ${input})
    message(FATAL_ERROR "RfToolWriteManifest.cmake: ${input} is not set")
  endif()
endforeach()
get_filename_component(root "${RFTOOL_MANIFEST_ROOT}" ABSOLUTE)
set(files ${CMAKE_INSTALL_MANIFEST_FILES})
list(REMOVE_DUPLICATES files)
list(SORT files)
set(text "# The files of this version of the tool, each with its SHA-256; removing the version removes these and nothing else.\n")
foreach(file IN LISTS files)
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${root}")
  file(RELATIVE_PATH relative "${root}" "${file}")
  if(relative MATCHES "^\\.\\./" OR relative STREQUAL RFTOOL_MANIFEST_NAME
     OR IS_DIRECTORY "${file}" OR NOT EXISTS "${file}")
    continue()
  endif()
  file(SHA256 "${file}" hash)
  string(APPEND text "${hash}  ${relative}\n")
endforeach()
file(WRITE "${root}/${RFTOOL_MANIFEST_NAME}" "${text}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${root}/${RFTOOL_MANIFEST_NAME}")
