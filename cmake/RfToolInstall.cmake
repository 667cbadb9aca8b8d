# cmake --install and cpack: the program with its shipped files; on Linux also the demo, the
# grant helper and the package's files (cmake/RfToolLinuxPackage.cmake); on Windows the Qt
# libraries and plug-ins (windeployqt) and the other DLLs beside the program.

set(app ${PROJECT_NAME})
if(NOT TARGET ${app})
  return()
endif()

install(TARGETS ${app} RUNTIME DESTINATION ${RFTOOL_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/image ${CMAKE_SOURCE_DIR}/res/file
                  ${CMAKE_SOURCE_DIR}/res/wireshark
        DESTINATION ${RFTOOL_INSTALL_DATADIR}/res PATTERN src EXCLUDE)

if(NOT WIN32)
  include(cmake/RfToolLinuxPackage.cmake)
elseif(MINGW)
  include(cmake/RfToolDeployMinGW.cmake)
else()
  # Qt's DLLs, plug-ins and translations beside the program.
  get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
  get_filename_component(qt_bin ${qmake} DIRECTORY)
  find_program(RFTOOL_WINDEPLOYQT windeployqt HINTS ${qt_bin})
  if(NOT RFTOOL_WINDEPLOYQT)
    message(FATAL_ERROR "windeployqt not found beside ${qmake} (vcpkg port qt5-tools)")
  endif()
  # What it copies is listed (--list target) among the installed files, for the install
  # manifest.
  install(CODE "
    execute_process(COMMAND \"${RFTOOL_WINDEPLOYQT}\" --no-compiler-runtime --verbose 0
                            --list target
                            \"\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${app}>\"
                    RESULT_VARIABLE result OUTPUT_VARIABLE deployed)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"windeployqt failed: \${result}\")
    endif()
    string(REPLACE \"\\\\\" \"/\" deployed \"\${deployed}\")
    string(REGEX REPLACE \"[\\r\\n]+\" \";\" deployed \"\${deployed}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${deployed})")
  # The other libraries (hidapi, curl, libzip, libsodium): vcpkg copies them beside the
  # program when it is built.
  install(DIRECTORY $<TARGET_FILE_DIR:${app}>/ DESTINATION ${RFTOOL_INSTALL_BINDIR}
          FILES_MATCHING PATTERN "*.dll" PATTERN "res" EXCLUDE)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${RFTOOL_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)
endif()

# Packages: cpack -G DEB (scripts/package.sh); ZIP on Windows.
set(CPACK_PACKAGE_NAME vorlin-usb-device-rf-tool)
set(CPACK_PACKAGE_VERSION ${RFTOOL_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR ${RFTOOL_ORGANIZATION})
set(CPACK_PACKAGE_CONTACT "${RFTOOL_ORGANIZATION} <support@vorlin.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RF test tool for Vorlin USB HID radio boards")
# Lines within Debian's 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Finds a Vorlin USB radio board, proves it by its version and MAC addresses\n"
  "and runs Bluetooth LE direct-test-mode and 2.4G RF tests on it, by hand or\n"
  "unattended, from its window or from the command line. A demo program with\n"
  "simulated boards shows every screen without hardware.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl and libzip are opened at run time, which shlibdeps cannot see; the protocol
# options the update check sets need libcurl 7.85. The results store opens its database through
# Qt's SQLite driver, a plugin; the PostgreSQL driver is needed only for a line-wide database.
# Chinese is the default language: a font with its glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85), libzip4, libqt5sql5-sqlite, fonts-noto-cjk | fonts-wqy-microhei")
# Qt's own Chinese texts (file dialogs, context menus); the desktop opener for help documents;
# pkexec for the Grant access action; the metric twin of the forms' Times New Roman.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qttranslations5-l10n, xdg-utils, libqt5sql5-psql, pkexec, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/linux/postinst
                                      ${CMAKE_SOURCE_DIR}/packaging/linux/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(WIN32)
  # An installer: the programs, Start-menu entries and an uninstaller.
  set(CPACK_GENERATOR NSIS)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${RFTOOL_VERSION_TEXT}-win64)
  set(CPACK_NSIS_PACKAGE_NAME "Vorlin USB Device RF Tool ${RFTOOL_VERSION_TEXT}")
  set(CPACK_NSIS_DISPLAY_NAME "Vorlin USB Device RF Tool")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PROJECT_NAME})
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY ${RFTOOL_INSTALL_BINDIR})
  set(CPACK_PACKAGE_EXECUTABLES ${PROJECT_NAME} "Vorlin USB Device RF Tool")
  set(CPACK_NSIS_INSTALLED_ICON_NAME ${PROJECT_NAME}.exe)
  set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/packaging/icons/logo.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/packaging/icons/logo.ico)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_NSIS_MENU_LINKS
    "res/file/Vorlin USB 设备 RF 测试工用户指南.pdf" "用户指南"
    "res/file/Vorlin Usb Device Rf Test Tool user's guide.pdf" "User's guide")
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  if(CMAKE_HOST_UNIX)
    # A 64-bit installer for the 64-bit program.
    set(CPACK_NSIS_EXECUTABLE ${CMAKE_SOURCE_DIR}/packaging/windows/makensis-amd64.sh)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
