# Shared build rules: warnings as errors on our own code, optional sanitizers,
# and one-line helpers for libraries, tests and benchmarks.

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(MOTORUA_ROOT ${CMAKE_SOURCE_DIR})
set(MOTORUA_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)

add_library(motorua_options INTERFACE)
target_compile_options(motorua_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(motorua_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_definitions(motorua_options INTERFACE
  MOTORUA_VERSION="${PROJECT_VERSION}"
  MOTORUA_CONTENT_DIR="${MOTORUA_CONTENT_DIR}")
if(MOTORUA_SANITIZE)
  target_compile_options(motorua_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=undefined)
  target_link_options(motorua_options INTERFACE -fsanitize=address,undefined)
endif()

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
