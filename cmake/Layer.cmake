# One static library per layer, built from every source file in the layer's
# folder and its area sub-folders (curves/, surfaces/, iges/, ...), and one
# test program built from every source file in the tests/ folders of the
# layer and of its areas. New files and new areas are picked up at the next
# build without editing CMake. Every area folder is on the include path, so a
# header is included by its name wherever it lives.
#
# Serial classes register themselves by static initialisers, and an archive
# may create a class that no code of the program names; so programs link the
# layer libraries whole (brontal_link_layers), never dropping an object file.

function(brontal_layer name)
  cmake_parse_arguments(L "" "" "DEPS;TEST_DEPS" ${ARGN})
  brontal_layer_sources(_srcs _dirs)
  set(_chain "")
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    brontal_precompile(${name} std)
    target_include_directories(${name} PUBLIC ${_dirs} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    list(APPEND _chain ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${_dirs} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
  foreach(_dep IN LISTS L_DEPS)
    get_property(_depchain GLOBAL PROPERTY BRONTAL_CHAIN_${_dep})
    list(APPEND _chain ${_depchain})
  endforeach()
  list(REMOVE_DUPLICATES _chain)
  set_property(GLOBAL PROPERTY BRONTAL_CHAIN_${name} "${_chain}")
  brontal_layer_tests(${name} ${name} ${L_TEST_DEPS})
endfunction()

# The sources of the current layer folder and its area sub-folders (not
# their tests/ folders, and not a sub-folder with a CMakeLists.txt of its
# own, which is a layer of its own), and the folders that hold them.
function(brontal_layer_sources out_srcs out_dirs)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE _own_layers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(_skip "")
  foreach(_l IN LISTS _own_layers)
    get_filename_component(_ld ${_l} DIRECTORY)
    list(APPEND _skip "${_ld}/")
  endforeach()
  set(_srcs "")
  set(_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_f IN LISTS _all)
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_f})
    if(_rel MATCHES "(^|/)(tests|program)/")
      continue()
    endif()
    set(_in_own_layer FALSE)
    foreach(_s IN LISTS _skip)
      string(FIND "${_f}" "${_s}" _at)
      if(_at EQUAL 0)
        set(_in_own_layer TRUE)
      endif()
    endforeach()
    if(_in_own_layer)
      continue()
    endif()
    get_filename_component(_d ${_f} DIRECTORY)
    list(APPEND _dirs ${_d})
    if(_f MATCHES "\\.cpp$")
      list(APPEND _srcs ${_f})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  set(${out_srcs} ${_srcs} PARENT_SCOPE)
  set(${out_dirs} ${_dirs} PARENT_SCOPE)
endfunction()

# Headers that most sources of a target include, compiled once per target
# (BRONTAL_PCH): "std" the standard library, "tests" with GoogleTest and
# GoogleMock, "wx" the standard library and wxWidgets, "wxtests" both.
# Precompiling them takes most of the parsing out of the build (the test
# framework's and the toolkit's headers cost seconds per source file).
set(BRONTAL_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstdio> <cstring> <functional> <map> <memory>
    <set> <sstream> <string> <utility> <vector>)
set(BRONTAL_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)
set(BRONTAL_PCH_WX <wx/wx.h> <wx/aui/aui.h> <wx/docview.h> <wx/propgrid/propgrid.h> <wx/xrc/xmlres.h>)
function(brontal_precompile target kind)
  if(NOT BRONTAL_PCH)
    return()
  endif()
  set(_headers ${BRONTAL_PCH_STD})
  if(kind STREQUAL "tests" OR kind STREQUAL "wxtests")
    list(APPEND _headers ${BRONTAL_PCH_TESTS})
  endif()
  if(kind STREQUAL "wx" OR kind STREQUAL "wxtests")
    list(APPEND _headers ${BRONTAL_PCH_WX})
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# Links a program with the given layers and every layer below them, whole.
function(brontal_link_layers target)
  set(_all "")
  foreach(_layer IN LISTS ARGN)
    get_property(_chain GLOBAL PROPERTY BRONTAL_CHAIN_${_layer})
    list(APPEND _all ${_chain})
  endforeach()
  list(REMOVE_DUPLICATES _all)
  set(_files "")
  foreach(_lib IN LISTS _all)
    list(APPEND _files "$<TARGET_FILE:${_lib}>")
    add_dependencies(${target} ${_lib})
  endforeach()
  if(_files)
    target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${_files} -Wl,--no-whole-archive)
  endif()
  target_link_libraries(${target} PRIVATE ${ARGN})
  if(BRONTAL_FUNCTION_ORDER AND EXISTS ${BRONTAL_FUNCTION_ORDER})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${BRONTAL_FUNCTION_ORDER})
  endif()
endfunction()

# The test sources that name TEST_DATA_DIR, themselves or through a header
# of their tests/ folder: only these get the definition, whose value differs
# from folder to folder (brontal_test_data_batches). The test sources are
# read at configure time, so a source that starts to use the definition
# reconfigures the build.
function(brontal_test_data_users out)
  set(_headers "")
  set(_users "")
  foreach(_t IN LISTS ARGN)
    get_filename_component(_td ${_t} DIRECTORY)
    file(GLOB _h ${_td}/*.h)
    list(APPEND _headers ${_h})
  endforeach()
  list(REMOVE_DUPLICATES _headers)
  set(_names "")
  foreach(_h IN LISTS _headers)
    file(STRINGS ${_h} _uses REGEX "TEST_DATA_DIR")
    if(_uses)
      get_filename_component(_n ${_h} NAME)
      string(REPLACE "." "\\." _n "${_n}")
      list(APPEND _names "${_n}")
    endif()
  endforeach()
  set(_pattern "TEST_DATA_DIR")
  foreach(_n IN LISTS _names)
    string(APPEND _pattern "|#include \"${_n}\"")
  endforeach()
  foreach(_t IN LISTS ARGN)
    file(STRINGS ${_t} _uses REGEX "${_pattern}")
    if(_uses)
      list(APPEND _users ${_t})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN} ${_headers})
  set(${out} ${_users} PARENT_SCOPE)
endfunction()

# The unity batches of the test sources that name TEST_DATA_DIR: a source
# with a definition of its own would be compiled alone (CMake leaves it out
# of its batches), and 35 test sources compiled alone took a third of the
# compile time of every test program. So each folder's users of the
# definition are compiled in batches of their own, up to BRONTAL_UNITY_BATCH
# sources, each batch a generated source in the build folder that defines
# TEST_DATA_DIR as the folder's data/ and includes the sources in name
# order. The names local to a source must differ from those of the other
# sources of its folder, as in the other batches.
function(brontal_test_data_batches out target)
  set(_users ${ARGN})
  list(SORT _users)
  set(_files "")
  set(_content "")
  set(_last_dir "")
  set(_in_batch 0)
  set(_batch 0)
  foreach(_src IN LISTS _users)
    get_filename_component(_dir ${_src} DIRECTORY)
    if(NOT _dir STREQUAL _last_dir OR (BRONTAL_UNITY_BATCH GREATER 0 AND _in_batch GREATER_EQUAL BRONTAL_UNITY_BATCH))
      if(_content)
        brontal_write_test_data_batch(_file ${target} ${_batch} "${_content}")
        list(APPEND _files ${_file})
      endif()
      math(EXPR _batch "${_batch} + 1")
      set(_in_batch 0)
      set(_last_dir ${_dir})
      set(_content "/* Generated by brontal_test_data_batches (cmake/Layer.cmake). */\n#define TEST_DATA_DIR \"${_dir}/data\"\n")
    endif()
    math(EXPR _in_batch "${_in_batch} + 1")
    string(APPEND _content "#include \"${_src}\"\n")
  endforeach()
  if(_content)
    brontal_write_test_data_batch(_file ${target} ${_batch} "${_content}")
    list(APPEND _files ${_file})
  endif()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Writes one batch of brontal_test_data_batches; a file whose content is
# unchanged keeps its time, so that a new configure compiles nothing again.
function(brontal_write_test_data_batch out target batch content)
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/test_data_batches/${target}_${batch}.cpp)
  file(CONFIGURE OUTPUT ${_file} CONTENT "${content}" @ONLY)
  set(${out} ${_file} PARENT_SCOPE)
endfunction()

# Test program <layer>_tests from tests/*.cpp of the layer and of its areas
# (<area>/tests/*.cpp). Each test source finds its data files through the
# TEST_DATA_DIR definition: the data/ folder beside it.
function(brontal_layer_tests layer lib)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/*/tests/*.cpp)
  # An area with a CMakeLists.txt of its own is a layer with its own tests.
  file(GLOB _own_layers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_l IN LISTS _own_layers)
    get_filename_component(_ld ${_l} DIRECTORY)
    list(FILTER _tests EXCLUDE REGEX "^${_ld}/tests/")
  endforeach()
  if(_tests)
    brontal_test_data_users(_data_users ${_tests})
    set(_compiled ${_tests})
    set(_batches "")
    if(BRONTAL_UNITY)
      list(REMOVE_ITEM _compiled ${_data_users})
      brontal_test_data_batches(_batches ${layer}_tests ${_data_users})
    endif()
    add_executable(${layer}_tests ${_compiled} ${_batches})
    brontal_precompile(${layer}_tests tests)
    set_property(GLOBAL APPEND PROPERTY BRONTAL_TEST_PROGRAMS ${layer}_tests)
    brontal_link_layers(${layer}_tests ${lib})
    get_property(_chain GLOBAL PROPERTY BRONTAL_CHAIN_${lib})
    if("geometry" IN_LIST _chain)
      target_sources(${layer}_tests PRIVATE ${PROJECT_SOURCE_DIR}/geometry/tests/support/FreshProgressEachTest.cpp)
    endif()
    target_link_libraries(${layer}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    foreach(_t IN LISTS _tests)
      get_filename_component(_td ${_t} DIRECTORY)
      if(_t IN_LIST _data_users AND NOT BRONTAL_UNITY)
        set_property(SOURCE ${_t} APPEND PROPERTY COMPILE_DEFINITIONS TEST_DATA_DIR="${_td}/data")
      endif()
      target_include_directories(${layer}_tests PRIVATE ${_td})
    endforeach()
    target_compile_definitions(${layer}_tests PRIVATE
      TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set_target_properties(${layer}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tests)
    brontal_register_tests(${layer}_tests ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()

# The tests of a headless test program for ctest. Normally one ctest test per
# test, each in a process of its own, so that `ctest -R` picks single tests.
# In the sanitizer build a start of a test program costs about a second
# (mapping the shadow memory, registering the globals, the leak check at
# exit), more than most tests take, and 2,000 starts made most of the
# sanitizer pass: there each program runs in BRONTAL_SANITIZE_SHARDS
# processes, each running its share of the tests (GoogleTest's sharding),
# so that the shards still run side by side. `make test` runs the first
# pass in shards too (BRONTAL_TEST_SHARDS): a process per test cost some
# 0.17 s of CPU beside the test itself, three minutes of the pass on two
# cores. The shards come first in ctest's order (COST), so that the short
# window tests fill the gaps at the end.
set(BRONTAL_SANITIZE_SHARDS 4 CACHE STRING
  "Processes per headless test program in the sanitizer build (0: one per test)")
set(BRONTAL_TEST_SHARDS 0 CACHE STRING
  "Processes per headless test program outside the sanitizer build (0: one per test)")
function(brontal_register_tests target workdir)
  if(BRONTAL_SANITIZE)
    set(_shards ${BRONTAL_SANITIZE_SHARDS})
  else()
    set(_shards ${BRONTAL_TEST_SHARDS})
  endif()
  if(_shards GREATER 0)
    math(EXPR _last "${_shards} - 1")
    foreach(_i RANGE ${_last})
      add_test(NAME ${target}.shard${_i} COMMAND ${target} WORKING_DIRECTORY ${workdir})
      set_tests_properties(${target}.shard${_i} PROPERTIES COST 1000
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}")
    endforeach()
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${workdir})
  endif()
endfunction()

# The window tests of a test program for ctest, one ctest test per test.
# Each runs on an X display of its own (tools/own-display.sh, a fresh Xvfb
# of the given screen size), so that they run side by side like the other
# tests: no window of another test covers a picture taken of the screen,
# and no display is shared, so none is a lock. Discovery lists the tests
# through the same script. A window test that waits for a window that
# never comes fails after BRONTAL_WINDOW_TEST_TIMEOUT seconds instead of
# holding the run. Extra arguments are ctest test properties.
set(BRONTAL_OWN_DISPLAY ${PROJECT_SOURCE_DIR}/tools/own-display.sh)
set(BRONTAL_WINDOW_TEST_TIMEOUT 900 CACHE STRING "Seconds a window test may take")
function(brontal_window_tests target workdir)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR sh ${BRONTAL_OWN_DISPLAY})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${workdir}
    PROPERTIES LABELS gui TIMEOUT ${BRONTAL_WINDOW_TEST_TIMEOUT} ${ARGN})
endfunction()

# The batches of the unity build (BRONTAL_UNITY): every library and program
# of the project compiles the sources of each of its folders in batches of
# up to BRONTAL_UNITY_BATCH in name order. A batch never spans two folders,
# so a file added to a folder moves only that folder's batches, and the
# names local to a source file need to differ only from those of the other
# sources of its folder. A source that a target takes from another
# target's folder (a shared test support file) is compiled alone.
function(brontal_unity_groups)
  if(NOT BRONTAL_UNITY)
    return()
  endif()
  brontal_all_targets(_targets ${PROJECT_SOURCE_DIR})
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(_srcs ${_target} SOURCES)
    get_target_property(_tdir ${_target} SOURCE_DIR)
    list(LENGTH _srcs _count)
    if(_count LESS 2)
      continue()
    endif()
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    list(SORT _srcs)
    set(_last_dir "")
    set(_in_batch 0)
    set(_batch 0)
    foreach(_src IN LISTS _srcs)
      if(NOT _src MATCHES "\\.cpp$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH _src BASE_DIRECTORY ${_tdir} NORMALIZE OUTPUT_VARIABLE _abs)
      cmake_path(IS_PREFIX _tdir "${_abs}" NORMALIZE _own)
      if(NOT _own)
        continue()
      endif()
      get_filename_component(_dir ${_abs} DIRECTORY)
      if(NOT _dir STREQUAL _last_dir OR (BRONTAL_UNITY_BATCH GREATER 0 AND _in_batch GREATER_EQUAL BRONTAL_UNITY_BATCH))
        math(EXPR _batch "${_batch} + 1")
        set(_in_batch 0)
        set(_last_dir ${_dir})
      endif()
      math(EXPR _in_batch "${_in_batch} + 1")
      set_source_files_properties(${_abs} TARGET_DIRECTORY ${_target} PROPERTIES UNITY_GROUP ${_target}_${_batch})
    endforeach()
  endforeach()
endfunction()

function(brontal_all_targets out dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    brontal_all_targets(_more ${_sub})
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()
