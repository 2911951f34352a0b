#pragma once
// Building the font program of a font file.

#include "fonts/programs/font_program.h"
#include "pdf/io/data_source.h"

namespace scryva {

class PdfObject;

// Builds the program of `format` over `data` into `out`. Malformed data (runtime code 2)
// leaves `out` empty and returns normally, and so does running out of memory (code 0) when
// `pre_read` is set; every other error is thrown on. With `pre_read` the whole data is read
// front to back once first, so that a filtered or encrypted stream is decoded before the
// program seeks in it. Formats without a program here leave `out` empty.
void CreateFontProgram(FontProgramHandle& out, FontFormat format, EngineContext& ctx,
                       const DataSourceHandle& data, bool pre_read);

// Whether a font stream must be decoded before it is parsed: it has a Filter, or its object
// is encrypted.
bool FontStreamNeedsDecoding(const PdfObject& stream);

}  // namespace scryva
