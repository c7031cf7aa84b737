# Each library takes every source file below its folder, so adding a file needs no CMake edit.
function(guide_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# guide_library(NAME DIR [DEPS...]): a static library of the sources below DIR.
function(guide_library name dir)
  guide_sources(sources ${dir})
  list(FILTER sources EXCLUDE REGEX ".*/app/main\\.cpp$")
  # Folders of programs of their own, built beside the library.
  list(FILTER sources EXCLUDE REGEX ".*/platform/desktop/webview/.*")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Outside test data; a worktree beside the shared folder can point it elsewhere.
set(GUIDE_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/../shared/fixtures" CACHE PATH "folder of the shared test fixtures")

# guide_test(NAME DIR [DEPS...] [FIXTURES NAME...]): one test program for the tests below DIR,
# registered with CTest; its tests run once the named CTest fixtures are set up.
function(guide_test name dir)
  cmake_parse_arguments(PARSE_ARGV 2 T "" "" "FIXTURES")
  guide_sources(sources ${dir})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/QuietConsole.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    GUIDE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GUIDE_FIXTURES_DIR="${GUIDE_FIXTURES_DIR}"
    GUIDE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    GUIDE_BUILD_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets"
    GUIDE_DEMO_CONTENT_DIR="${CMAKE_BINARY_DIR}/demo-content"
    GUIDE_TEST_POSTGRES_DIR="${GUIDE_TEST_POSTGRES_DIR}")
  set(properties ENVIRONMENT "GUIDE_ASSETS_DIR=${CMAKE_BINARY_DIR}/assets")
  if(T_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
endfunction()
