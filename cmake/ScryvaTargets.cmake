# Helpers shared by the subsystem directories.

# Warnings are errors in the project's own code.
set(SCRYVA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Werror)

function(scryva_warnings target)
  target_compile_options(${target} PRIVATE ${SCRYVA_WARNINGS})
endfunction()

# scryva_subsystem(NAME [DEPENDS lib...] [EXCLUDE dir...]): one static library from every .cpp
# below the calling directory, except those under the EXCLUDE subdirectories (libraries of
# their own). The project root is the include root, so headers are included as
# "runtime/arena.h".
function(scryva_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.c" "${CMAKE_CURRENT_SOURCE_DIR}/*.S")
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  scryva_warnings(${name})
  scryva_standard_headers(${name})
endfunction()

# The standard headers that most of the project's files include, precompiled once per target:
# parsing them is a third or more of compiling a typical small file, and a clean build (CI's,
# on as few as two cores) compiles over a thousand files.
function(scryva_standard_headers target)
  target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<array$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<cstddef$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<cstdint$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<cstring$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<optional$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<span$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<string_view$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<utility$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>")
  # With the standard headers included ahead of the file, g++ 12 inlines their string and
  # vector copies into code it then misjudges as reading or writing out of bounds: those
  # warnings are the compiler's false alarms here (the sanitized flavour checks the real
  # accesses). clang's precompiled headers carry no time stamp, so that ccache can serve them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# scryva_embed_file(TARGET INPUT SYMBOL): the bytes of INPUT (a committed data file) become
# `scryva::SYMBOL` and `scryva::SYMBOLSize` in a source generated at build time.
function(scryva_embed_file target input symbol)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    COMMENT "Embedding ${input}")
  target_sources(${target} PRIVATE "${output}")
endfunction()
