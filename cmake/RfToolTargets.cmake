# rftool_library(name folder LIBS ...): a static library of every source below
# folder; the folder is its public include root. A folder without sources yet
# makes no target, and dependants skip it.
function(rftool_library name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
    ${CMAKE_SOURCE_DIR}/${folder}/*.h
    ${CMAKE_SOURCE_DIR}/${folder}/*.ui)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
  set(libs rftool_settings)
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND libs $<TARGET_NAME_IF_EXISTS:${lib}>)
    if(NOT lib MATCHES "^rf_")
      list(REMOVE_AT libs -1)
      list(APPEND libs ${lib})
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC ${libs})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/${folder})
  # Form classes derive from their generated Ui_ classes, so users of a form's header need
  # the ui_*.h that AUTOUIC writes for this target: a usage requirement of the target, in the
  # folder of the configuration being built (multi-configuration generators keep one per
  # configuration).
  if(sources MATCHES "\\.ui(;|$)")
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
      set(ui_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include_$<CONFIG>)
    else()
      set(ui_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
    endif()
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${ui_dir}>)
  endif()
endfunction()

# rftool_app(name folder LIBS ...): an executable of the sources in folder.
function(rftool_app name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} WIN32 ${sources})
  target_link_libraries(${name} PRIVATE rftool_settings)
  foreach(lib IN LISTS ARG_LIBS)
    target_link_libraries(${name} PRIVATE $<TARGET_NAME_IF_EXISTS:${lib}>)
  endforeach()
endfunction()
