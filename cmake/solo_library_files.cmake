# Library and tool files compiled alone, outside the units that put several files into one
# compile, each with the reason it cannot share one (none needs to today; the byte arrays that
# scryva_embed_file generates always compile alone). Paths are from the project root.
set(SCRYVA_SOLO_LIBRARY_FILES
)
