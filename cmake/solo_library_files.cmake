# Library, tool and program files compiled alone, outside the units that put several files into
# one compile, each with the reason it cannot share one. Paths are from the project root.
set(SCRYVA_SOLO_LIBRARY_FILES
)
