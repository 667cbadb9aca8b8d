# The program's identity for the sources and resources, derived from project(VERSION):
# RFTOOL_VERSION_NUMBER (9000 for 0.0.9), RFTOOL_VERSION_TEXT ("0.0.009"), the generated
# header RfToolVersion.h and, on Windows, the resource script with icon and version.

set(RFTOOL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

set(RFTOOL_VERSION_TWEAK "${PROJECT_VERSION_TWEAK}")
if(RFTOOL_VERSION_TWEAK STREQUAL "")
  set(RFTOOL_VERSION_TWEAK 0)
endif()
if(PROJECT_VERSION_MAJOR GREATER 9 OR PROJECT_VERSION_MINOR GREATER 9
   OR PROJECT_VERSION_PATCH GREATER 999 OR RFTOOL_VERSION_TWEAK GREATER 999)
  message(FATAL_ERROR "The version number holds one digit for major and minor and three for "
                      "patch and tweak: ${PROJECT_VERSION} does not fit")
endif()
math(EXPR RFTOOL_VERSION_NUMBER
  "${PROJECT_VERSION_MAJOR} * 10000000 + ${PROJECT_VERSION_MINOR} * 1000000 + ${PROJECT_VERSION_PATCH} * 1000 + ${RFTOOL_VERSION_TWEAK}")

function(rftool_three_digits out value)
  string(LENGTH "${value}" length)
  math(EXPR pad "3 - ${length}")
  if(pad GREATER 0)
    string(REPEAT "0" ${pad} zeros)
    set(value "${zeros}${value}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
rftool_three_digits(patch_text ${PROJECT_VERSION_PATCH})
set(RFTOOL_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch_text}")
if(RFTOOL_VERSION_TWEAK GREATER 0)
  rftool_three_digits(tweak_text ${RFTOOL_VERSION_TWEAK})
  string(APPEND RFTOOL_VERSION_TEXT ".${tweak_text}")
endif()

# Install layout. Linux: the program in bin, its shipped files in share/<name>. Windows:
# everything in one folder, the shipped files beside the program as in the build folder.
if(WIN32)
  set(RFTOOL_INSTALL_BINDIR .)
  set(RFTOOL_INSTALL_DATADIR .)
  set(RFTOOL_INSTALL_LIBEXECDIR .)
else()
  set(RFTOOL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(RFTOOL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
  # The grant helper, run by pkexec, out of the users' PATH.
  set(RFTOOL_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME})
endif()
# The data folder and the grant helper's folder as seen from the program's folder, so that an
# installed tree can be moved.
foreach(kind DATA LIBEXEC)
  file(RELATIVE_PATH RFTOOL_${kind}_FROM_BIN /prefix/${RFTOOL_INSTALL_BINDIR}
       /prefix/${RFTOOL_INSTALL_${kind}DIR})
  if(RFTOOL_${kind}_FROM_BIN STREQUAL "")
    set(RFTOOL_${kind}_FROM_BIN .)
  endif()
endforeach()

# The board's USB ids for the package's own udev rule and the AppStream hardware entry, given
# when the package is made (scripts/package.sh). Without them nothing names a device: the
# package ships no static rule, and the tool's Grant access action writes one for the ids the
# user configured.
set(RFTOOL_UDEV_VENDOR_ID "" CACHE STRING
    "USB vendor id of the board for the package's udev rule, 4 hex digits; empty: no rule")
set(RFTOOL_UDEV_PRODUCT_ID "" CACHE STRING
    "USB product id of the board for the package's udev rule, 4 hex digits; empty: no rule")
if(RFTOOL_UDEV_VENDOR_ID STREQUAL "" AND RFTOOL_UDEV_PRODUCT_ID STREQUAL "")
  set(RFTOOL_UDEV_STATIC_RULE OFF)
else()
  set(RFTOOL_UDEV_STATIC_RULE ON)
  foreach(id RFTOOL_UDEV_VENDOR_ID RFTOOL_UDEV_PRODUCT_ID)
    if(NOT ${id} MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
      message(FATAL_ERROR "${id} must be four hexadecimal digits, not '${${id}}' "
                          "(set both ids or neither)")
    endif()
    # udev compares the sysfs text, which is lower-case; AppStream wants upper case.
    string(TOLOWER "${${id}}" ${id}_LOWER)
    string(TOUPPER "${${id}}" ${id}_UPPER)
  endforeach()
endif()
# The rule text, shared by the package's rule and the grant helper, which fills in the ids.
file(READ ${CMAKE_SOURCE_DIR}/packaging/linux/udev.rules.in RFTOOL_UDEV_RULE_TEMPLATE)
set(RFTOOL_GRANT_HELPER ${PROJECT_NAME}-grant-access)
string(SUBSTRING "${RFTOOL_RELEASE_TIME}" 0 10 RFTOOL_RELEASE_DATE)
# Must sort before 73-seat-late.rules, which turns the uaccess tag into an access list.
set(RFTOOL_UDEV_RULE_FILE 70-vorlin-rftool.rules)
if(RFTOOL_UDEV_STATIC_RULE)
  string(REPLACE "@VENDOR_ID@" "${RFTOOL_UDEV_VENDOR_ID_LOWER}" rule "${RFTOOL_UDEV_RULE_TEMPLATE}")
  string(REPLACE "@PRODUCT_ID@" "${RFTOOL_UDEV_PRODUCT_ID_LOWER}" rule "${rule}")
  file(WRITE ${RFTOOL_GENERATED_DIR}/${RFTOOL_UDEV_RULE_FILE} "${rule}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/RfToolGrant.h.in ${RFTOOL_GENERATED_DIR}/RfToolGrant.h @ONLY)

configure_file(${CMAKE_SOURCE_DIR}/cmake/RfToolVersion.h.in ${RFTOOL_GENERATED_DIR}/RfToolVersion.h @ONLY)
# Written everywhere so that scripts/check-win32.sh can compile it; built into the Windows
# program only.
file(TO_NATIVE_PATH "${CMAKE_SOURCE_DIR}/packaging/icons/logo.ico" RFTOOL_RC_ICON)
string(REPLACE "\\" "\\\\" RFTOOL_RC_ICON "${RFTOOL_RC_ICON}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/app.rc.in
               ${RFTOOL_GENERATED_DIR}/${PROJECT_NAME}.rc @ONLY)

# rftool_stage_shipped_files(): res/ beside the programs of every configuration, as they are
# installed on Windows, so that a build runs in place.
function(rftool_stage_shipped_files)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(folders)
    foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES)
      list(APPEND folders ${CMAKE_BINARY_DIR}/${config})
    endforeach()
  else()
    set(folders ${CMAKE_BINARY_DIR})
  endif()
  foreach(folder IN LISTS folders)
    file(COPY ${CMAKE_SOURCE_DIR}/res/image ${CMAKE_SOURCE_DIR}/res/file
              ${CMAKE_SOURCE_DIR}/res/wireshark
         DESTINATION ${folder}/res PATTERN src EXCLUDE)
  endforeach()
  # The tests decode captures with the staged dissector: a change to it stages it again.
  file(GLOB dissectors ${CMAKE_SOURCE_DIR}/res/wireshark/*)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dissectors})
endfunction()
