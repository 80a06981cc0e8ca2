# Shared build rules: warnings on our own code (errors in CI and the project's scripts),
# optional sanitizers, one-line helpers for libraries, tests and benchmarks, and the record of
# targets left out of this build.

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(MOTORUA_ROOT ${CMAKE_SOURCE_DIR})
set(MOTORUA_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)

add_library(motorua_options INTERFACE)
target_compile_options(motorua_options INTERFACE -Wall -Wextra)
if(MOTORUA_WERROR)
  target_compile_options(motorua_options INTERFACE -Werror)
  # GCC 12 at -O3 reports "literal" + std::string as a memcpy of 2^63 overlapping bytes (GCC
  # bug 105329). It stays a warning in Release; at the scripts' -O2 it is still an error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(motorua_options INTERFACE $<$<CONFIG:Release>:-Wno-error=restrict>)
  endif()
endif()
target_include_directories(motorua_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_definitions(motorua_options INTERFACE
  MOTORUA_VERSION="${PROJECT_VERSION}"
  MOTORUA_CONTENT_DIR="${MOTORUA_CONTENT_DIR}")
if(MOTORUA_SANITIZE)
  # The undefined-behaviour set leaves out a float converted to an integer that cannot hold it
  # and a float divided by zero; both are bugs here (no code relies on IEEE infinities from x/0).
  set(MOTORUA_SANITIZERS address,undefined,float-cast-overflow,float-divide-by-zero)
  target_compile_options(motorua_options INTERFACE -fsanitize=${MOTORUA_SANITIZERS}
                         -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(motorua_options INTERFACE -fsanitize=${MOTORUA_SANITIZERS})
endif()

if(MOTORUA_FUZZ)
  # The libraries the fuzz targets link carry coverage for the fuzzer, and the sanitizers. Less
  # the check of calls through function pointers: clang 14 cannot emit it with coverage in a
  # coroutine ("Cannot represent a difference across sections").
  target_compile_options(motorua_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize=function -fno-omit-frame-pointer)
  target_link_options(motorua_options INTERFACE -fsanitize=address,undefined)
endif()

# motorua_skip(WHAT REASON): leaves WHAT out of this build for a reason other than the
# developer's own choice of options (a dependency missing). Every skip is listed in
# BUILD_DIR/skipped.txt: a user's build goes on with a warning, CI fails on a list that is not
# empty.
function(motorua_skip what reason)
  message(WARNING "${what} left out of this build: ${reason}")
  set_property(GLOBAL APPEND PROPERTY MOTORUA_SKIPPED "${what}: ${reason}")
endfunction()

# motorua_needs(WHAT DEP...): sets WHAT_SKIPPED in the caller, true (with the skip recorded)
# when one of the DEP targets is not in this build; the caller then returns.
function(motorua_needs what)
  foreach(dep ${ARGN})
    if(NOT TARGET ${dep})
      motorua_skip(${what} "${dep} is not in this build")
      set(${what}_SKIPPED TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${what}_SKIPPED FALSE PARENT_SCOPE)
endfunction()

# Writes BUILD_DIR/skipped.txt, one skipped target a line (empty when the build is whole).
function(motorua_write_skipped)
  get_property(skipped GLOBAL PROPERTY MOTORUA_SKIPPED)
  set(text "")
  foreach(line IN LISTS skipped)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/skipped.txt "${text}")
endfunction()

# motorua_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(motorua_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC motorua_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# motorua_test(NAME SOURCES ... DEPS ...): a GoogleTest binary registered with CTest.
function(motorua_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE motorua_options ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# motorua_bench(NAME SOURCES ... DEPS ...): a Google Benchmark binary.
function(motorua_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE motorua_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# motorua_link_built(TARGET SCOPE NAME...): links each motorua_NAME library this build has and
# defines MOTORUA_HAS_NAME (upper case) with SCOPE, so code can leave out what is not built.
function(motorua_link_built target scope)
  foreach(name ${ARGN})
    if(TARGET motorua_${name})
      string(TOUPPER ${name} upper)
      target_link_libraries(${target} PUBLIC motorua_${name})
      target_compile_definitions(${target} ${scope} MOTORUA_HAS_${upper})
    endif()
  endforeach()
endfunction()
