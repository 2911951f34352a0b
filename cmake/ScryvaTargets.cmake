# Helpers shared by the subsystem directories.

# The project's own code is compiled with these warnings. They are errors only where the project
# builds itself (tools/build.sh's flavours, so CI and every developer build), where a new warning
# should stop a change; in a build that someone else configures, with another compiler version or
# other flags, an error would only break it.
option(SCRYVA_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)
set(SCRYVA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(SCRYVA_WARNINGS_AS_ERRORS)
  list(APPEND SCRYVA_WARNINGS -Werror)
endif()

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
  scryva_unity_build(${name})
endfunction()

# Library files are compiled several to a unit, as the test files are: every compiler process
# pays a fixed price to start and to load the precompiled standard headers (a third of a second
# of system time on a machine with slow page faults), which for most of the project's small files
# is as much as their own code. Files that cannot share a unit are listed, each with its reason,
# in cmake/solo_library_files.cmake.
option(SCRYVA_UNITY_LIBRARIES "Compile library and tool files several to a unit" ON)
set(SCRYVA_UNITY_LIBRARY_BATCH 8 CACHE STRING "Library files compiled in one unit")
include("${CMAKE_CURRENT_LIST_DIR}/solo_library_files.cmake")
list(TRANSFORM SCRYVA_SOLO_LIBRARY_FILES PREPEND "${PROJECT_SOURCE_DIR}/")

function(scryva_unity_build target)
  get_target_property(target_sources ${target} SOURCES)
  foreach(solo ${SCRYVA_SOLO_LIBRARY_FILES})
    if(solo IN_LIST target_sources)
      set_source_files_properties("${solo}" TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${SCRYVA_UNITY_LIBRARIES}
                        UNITY_BUILD_BATCH_SIZE ${SCRYVA_UNITY_LIBRARY_BATCH})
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
  # A generated byte array compiles alone: it includes nothing, and in a unit it would make the
  # unit rebuild whenever the data changes and be the slowest compile of its library.
  set_source_files_properties("${output}" TARGET_DIRECTORY ${target}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
endfunction()
