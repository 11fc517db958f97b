# Shared build settings and helpers for the subsystem libraries, tests,
# benchmarks and fuzz targets.

set(CX_WARNINGS -Wall -Wextra)
if(CX_WERROR)
  list(APPEND CX_WARNINGS -Werror)
endif()

set(CX_SANITIZE_FLAGS "")
if(CX_SANITIZE)
  set(CX_SANITIZE_FLAGS -fsanitize=${CX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()
if(CX_BUILD_FUZZ)
  list(APPEND CX_SANITIZE_FLAGS -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
endif()
add_compile_options(${CX_SANITIZE_FLAGS})
add_link_options(${CX_SANITIZE_FLAGS})

# cx_add_library(<name> [DEPS <targets>...])
# Builds the static library of one subsystem folder from every source under
# src/. Headers under include/ are the folder's interface; src/ is private.
function(cx_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/src/*.c")
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name}
    PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
    PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${CX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
