# The MinGW build's Qt runtime beside the program, as windeployqt lays it out (windeployqt
# does not exist for a cross build): the Qt plug-ins the programs load (platform, SQL driver,
# image formats, style), Qt's Chinese texts, and every DLL the programs and those plug-ins
# need, found by reading their imports. Included by RfToolInstall.cmake.

set(deploy_plugins
  Qt5::QWindowsIntegrationPlugin
  Qt5::QWindowsVistaStylePlugin
  Qt5::QSQLiteDriverPlugin
  Qt5::QICOPlugin
  Qt5::QGifPlugin
  Qt5::QJpegPlugin)
set(deployed_modules "")
foreach(plugin IN LISTS deploy_plugins)
  if(NOT TARGET ${plugin})
    message(FATAL_ERROR "The Qt of ${RFTOOL_WIN_DEPS} lacks the plug-in ${plugin}")
  endif()
  get_target_property(plugin_file ${plugin} IMPORTED_LOCATION_RELEASE)
  get_filename_component(plugin_dir ${plugin_file} DIRECTORY)
  get_filename_component(plugin_kind ${plugin_dir} NAME)
  install(FILES ${plugin_file} DESTINATION ${RFTOOL_INSTALL_BINDIR}/${plugin_kind})
  string(APPEND deployed_modules " \"${plugin_file}\"")
endforeach()

# One catalogue of Qt's Chinese texts, named as windeployqt names it.
install(FILES ${RFTOOL_WIN_DEPS}/translations/qt_zh_CN.qm
        DESTINATION ${RFTOOL_INSTALL_BINDIR}/translations)

# The libraries: Qt's, hidapi, libcurl, libzip, libsodium and the MinGW runtime, from the
# dependency prefix. Windows' own DLLs stay out. The command line needs a subset of the
# window's libraries.
find_program(RFTOOL_OBJDUMP ${RFTOOL_MINGW_TRIPLE}-objdump REQUIRED)
# The resolver looks DLLs up by their lower-case names, as Windows' file system would find
# them; the prefix on Linux holds Qt5Core.dll, so it searches a folder of lower-case links
# and the real files are installed.
set(dll_names_dir ${CMAKE_BINARY_DIR}/deploy-dll-names)
file(REMOVE_RECURSE ${dll_names_dir})
file(MAKE_DIRECTORY ${dll_names_dir})
file(GLOB prefix_dlls ${RFTOOL_WIN_DEPS}/bin/*.dll)
foreach(dll IN LISTS prefix_dlls)
  get_filename_component(dll_name ${dll} NAME)
  string(TOLOWER ${dll_name} dll_name)
  file(CREATE_LINK ${dll} ${dll_names_dir}/${dll_name} SYMBOLIC)
endforeach()
install(CODE "
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${RFTOOL_OBJDUMP}\")
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES \"$<TARGET_FILE:${app}>\"
    MODULES ${deployed_modules}
    DIRECTORIES \"${dll_names_dir}\"
    PRE_INCLUDE_REGEXES \"^[Qq]t5\" \"^lib\" \"^hidapi\"
    PRE_EXCLUDE_REGEXES \".*\"
    RESOLVED_DEPENDENCIES_VAR dlls
    UNRESOLVED_DEPENDENCIES_VAR missing)
  if(missing)
    message(FATAL_ERROR \"DLLs not found in ${RFTOOL_WIN_DEPS}/bin: \${missing}\")
  endif()
  set(real_dlls \"\")
  foreach(dll IN LISTS dlls)
    file(READ_SYMLINK \${dll} real)
    list(APPEND real_dlls \${real})
  endforeach()
  file(INSTALL \${real_dlls} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${RFTOOL_INSTALL_BINDIR}\")")
