# One static library per layer, built from every source file in the layer's
# folder, and one test program built from every source file in its tests/
# folder. New files are picked up at the next build without editing CMake.
function(brontal_layer name)
  cmake_parse_arguments(L "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
  brontal_layer_tests(${name} ${name} ${L_TEST_DEPS})
endfunction()

# Test program <layer>_tests from tests/*.cpp; data files are found through
# the TEST_DATA_DIR definition (the layer's tests/data folder).
function(brontal_layer_tests layer lib)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(_tests)
    add_executable(${layer}_tests ${_tests})
    target_link_libraries(${layer}_tests PRIVATE ${lib} ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${layer}_tests PRIVATE
      TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set_target_properties(${layer}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tests)
    gtest_discover_tests(${layer}_tests DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
