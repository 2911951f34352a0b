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
