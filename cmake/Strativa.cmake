# strativa_library(<name> [DEPS libs...])
# A library made of every .cpp under the calling folder; new files are
# picked up without editing CMake. A sub-folder with a CMakeLists.txt of
# its own is a separate library and is left out.
function(strativa_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE units CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(unit ${units})
    get_filename_component(dir ${unit} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# strativa_program(<lower-case name> [DEPS libs...]): every .cpp of the
# calling folder, built to bin/<name>.
function(strativa_program name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  # The program's units (everything but main.cpp) form a library the tests link.
  if(srcs)
    add_library(${name}_lib STATIC ${srcs})
    target_include_directories(${name}_lib PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_lib PUBLIC ${A_DEPS})
    set(lib ${name}_lib)
  else()
    set(lib ${A_DEPS})
  endif()
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${lib})
endfunction()

# strativa_test(<name> [DEPS libs...]): every .cpp of the calling folder
# as one GoogleTest executable; its tests carry the label <name>.
function(strativa_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()  # a test folder still being set up
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} strativa_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE STRATIVA_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                             STRATIVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SOURCE_DATE_EPOCH=1341760020"
                                                                   LABELS ${name})
endfunction()
