# One static library per layer, built from every source file in the layer's
# folder, and one test program built from every source file in its tests/
# folder. New files are picked up at the next build without editing CMake.
#
# Serial classes register themselves by static initialisers, and an archive
# may create a class that no code of the program names; so programs link the
# layer libraries whole (brontal_link_layers), never dropping an object file.

function(brontal_layer name)
  cmake_parse_arguments(L "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_chain "")
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    list(APPEND _chain ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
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
endfunction()

# Test program <layer>_tests from tests/*.cpp; data files are found through
# the TEST_DATA_DIR definition (the layer's tests/data folder).
function(brontal_layer_tests layer lib)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(_tests)
    add_executable(${layer}_tests ${_tests})
    brontal_link_layers(${layer}_tests ${lib})
    target_link_libraries(${layer}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${layer}_tests PRIVATE
      TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set_target_properties(${layer}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tests)
    gtest_discover_tests(${layer}_tests DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
