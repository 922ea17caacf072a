# Project-wide helpers: warnings, core libraries that cannot reach Qt or X11, tests.

set(VEMARIS_CORE_TARGETS "" CACHE INTERNAL "")

function(vemaris_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference
                         -Wformat=2)
  if(VEMARIS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The core must build against a tree where every X11/xcb/Qt header is an #error, so an
# accidental include fails at compile time instead of silently dragging the desktop in.
set(VEMARIS_POISON_DIR ${CMAKE_BINARY_DIR}/poison-include)
if(NOT EXISTS ${VEMARIS_POISON_DIR}/.done)
  file(GLOB_RECURSE _x11_headers RELATIVE /usr/include /usr/include/X11/*.h /usr/include/xcb/*.h)
  foreach(_qt QtCore QtGui QtWidgets QtDBus QtPrintSupport QtNetwork QtConcurrent QtTest)
    list(APPEND _x11_headers ${_qt}/${_qt} ${_qt}/qglobal.h)
  endforeach()
  list(APPEND _x11_headers QApplication QWidget QString QImage QObject QtGlobal)
  foreach(_h IN LISTS _x11_headers)
    file(WRITE ${VEMARIS_POISON_DIR}/${_h}
         "#error \"core libraries must not include Qt or X11 headers (${_h})\"\n")
  endforeach()
  file(WRITE ${VEMARIS_POISON_DIR}/.done "")
endif()

# vemaris_core_library(name SOURCES ... [DEPS ...])
function(vemaris_core_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_include_directories(${name} BEFORE PRIVATE ${VEMARIS_POISON_DIR})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  vemaris_warnings(${name})
  set(VEMARIS_CORE_TARGETS ${VEMARIS_CORE_TARGETS} ${name} CACHE INTERNAL "")
endfunction()

# Header-only core piece (interfaces).
function(vemaris_core_interface name)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
endfunction()

function(_vemaris_collect_links target out)
  set(result "")
  get_target_property(_libs ${target} LINK_LIBRARIES)
  get_target_property(_ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(_l IN LISTS _libs _ilibs)
    if(NOT _l OR _l MATCHES "NOTFOUND$")
      continue()
    endif()
    list(APPEND result ${_l})
    if(TARGET ${_l} AND NOT _l MATCHES "::")
      _vemaris_collect_links(${_l} _sub)
      list(APPEND result ${_sub})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(vemaris_check_core_layering)
  foreach(t IN LISTS VEMARIS_CORE_TARGETS)
    _vemaris_collect_links(${t} _all)
    foreach(l IN LISTS _all)
      if(l MATCHES "Qt|xcb|XCB|X11|gio|canberra|PkgConfig::")
        message(FATAL_ERROR "core library ${t} links ${l}; the core must stay free of Qt and X11")
      endif()
    endforeach()
  endforeach()
endfunction()

# vemaris_test(name LABEL unit|ui|e2e SOURCES ... LIBS ...)
function(vemaris_test name)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(A_LABEL STREQUAL "unit")
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
      VEMARIS_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
      VEMARIS_BIN_DIR="${VEMARIS_BIN_DIR}")
  vemaris_warnings(${name})
  # Unit and ui tests never touch a real display; e2e tests run inside the test desktop.
  if(A_LABEL STREQUAL "e2e" OR A_LABEL STREQUAL "monitors")
    set(_env "VEMARIS_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  else()
    set(_env "QT_QPA_PLATFORM=offscreen;VEMARIS_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${A_LABEL} ENVIRONMENT "${_env}")
endfunction()

# Prove the poison tree works: a core-flavoured compile that includes xcb must fail.
if(NOT DEFINED VEMARIS_POISON_VERIFIED)
  file(WRITE ${CMAKE_BINARY_DIR}/poison-check/probe.cpp "#include <xcb/xcb.h>\nint main(){return 0;}\n")
  try_compile(_poison_leaks ${CMAKE_BINARY_DIR}/poison-check/build
              SOURCES ${CMAKE_BINARY_DIR}/poison-check/probe.cpp
              CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${VEMARIS_POISON_DIR}")
  if(_poison_leaks AND EXISTS /usr/include/xcb/xcb.h)
    message(FATAL_ERROR "the poison include tree does not stop X11 headers")
  endif()
  set(VEMARIS_POISON_VERIFIED ON CACHE INTERNAL "")
endif()
