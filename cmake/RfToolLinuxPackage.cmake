# The Linux half of the install step and the Debian package's own files: the demo program and
# the grant helper beside the tool, the desktop entries, icons and AppStream metadata, the udev
# rule for the ids given at packaging time (none without them), the polkit action of the grant
# helper, man pages made from --help, bash completion, the copyright file and the changelog.

# The demo: the same window over simulated boards, a program of its own, so that the product
# stays free of the simulated board.
install(TARGETS ${app}-demo RUNTIME DESTINATION ${RFTOOL_INSTALL_BINDIR})
install(TARGETS ${RFTOOL_GRANT_HELPER} RUNTIME DESTINATION ${RFTOOL_INSTALL_LIBEXECDIR})

# udev reads /etc, /run, /usr/local/lib and /usr/lib (udev 252), so lib/udev/rules.d below the
# prefix serves /usr and /usr/local alike.
set(RFTOOL_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the install step puts the udev rule (relative paths are below the prefix)")
if(RFTOOL_UDEV_STATIC_RULE)
  install(FILES ${RFTOOL_GENERATED_DIR}/${RFTOOL_UDEV_RULE_FILE}
          DESTINATION ${RFTOOL_UDEV_RULES_DIR})
  # The hardware this package is made for, so that software centres can offer it.
  set(RFTOOL_APPSTREAM_PROVIDES_HARDWARE
      "\n    <modalias>usb:v${RFTOOL_UDEV_VENDOR_ID_UPPER}p${RFTOOL_UDEV_PRODUCT_ID_UPPER}d*</modalias>")
else()
  set(RFTOOL_APPSTREAM_PROVIDES_HARDWARE "")
endif()

# pkexec runs the helper at the path the action names, below the prefix of the install (which
# cmake --install --prefix and cpack choose after configuring): the prefix goes in then.
set(RFTOOL_GRANT_ACTION_ID ${RFTOOL_APP_ID}.grant-access)
set(RFTOOL_GRANT_HELPER_PATH @PREFIX@/${RFTOOL_INSTALL_LIBEXECDIR}/${RFTOOL_GRANT_HELPER})
set(policy ${RFTOOL_GENERATED_DIR}/${RFTOOL_GRANT_ACTION_ID}.policy)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/grant-access.policy.in ${policy}.in @ONLY)
install(CODE "
  file(READ \"${policy}.in\" policy)
  string(REPLACE \"@PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" policy \"\${policy}\")
  file(WRITE \"${policy}\" \"\${policy}\")")
install(FILES ${policy} DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)

configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/app.desktop.in
               ${RFTOOL_GENERATED_DIR}/${RFTOOL_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/demo.desktop.in
               ${RFTOOL_GENERATED_DIR}/${RFTOOL_APP_ID}.Demo.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/app.metainfo.xml.in
               ${RFTOOL_GENERATED_DIR}/${RFTOOL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${RFTOOL_GENERATED_DIR}/${RFTOOL_APP_ID}.desktop
              ${RFTOOL_GENERATED_DIR}/${RFTOOL_APP_ID}.Demo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RFTOOL_GENERATED_DIR}/${RFTOOL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/logo_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${RFTOOL_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/res/image/src/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${RFTOOL_APP_ID}.svg)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME ${app}-cli)

# The package's documents: the copyright file, and the changelog and man pages compressed as
# Debian wants them (gzip -n: the same bytes on every build).
set(RFTOOL_PACKAGE_NAME vorlin-usb-device-rf-tool)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${RFTOOL_PACKAGE_NAME})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${RFTOOL_PACKAGE_NAME})
set(docs ${CMAKE_BINARY_DIR}/package-docs)
add_custom_command(OUTPUT ${docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${docs}
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/linux/changelog > ${docs}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/linux/changelog
  VERBATIM)
set(package_docs ${docs}/changelog.gz)
install(FILES ${docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${RFTOOL_PACKAGE_NAME})

# Man pages from each program's --help and --version (help2man), when help2man is there; the
# package script requires them. (The command line's target is defined after this file.)
find_program(RFTOOL_HELP2MAN help2man)
if(RFTOOL_HELP2MAN)
  # The pages carry the release's date, not the build's, and each program's own name.
  execute_process(COMMAND date -u -d "${RFTOOL_RELEASE_TIME}" +%s
                  OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(man_pages
    "${app}|RF test tool for USB HID radio boards"
    "${app}-cli|run the RF tests of the RF test tool without a window"
    "${app}-demo|the RF test tool with simulated boards, no hardware needed")
  foreach(page IN LISTS man_pages)
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 program)
    list(GET page 1 summary)
    add_custom_command(OUTPUT ${docs}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${docs}
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_epoch}
              ${RFTOOL_HELP2MAN} --no-info --no-discard-stderr --section=1
              --version-string=${RFTOOL_VERSION_TEXT} --name=${summary}
              --output=${docs}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${docs}/${program}.1
      DEPENDS ${program}
      VERBATIM)
    list(APPEND package_docs ${docs}/${program}.1.gz)
    install(FILES ${docs}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(STATUS "help2man not found: no man pages")
endif()
add_custom_target(package_docs ALL DEPENDS ${package_docs})
