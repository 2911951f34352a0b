#pragma once
// Reading a function dictionary or stream into a PdfFunction.

#include "content/functions/pdf_function.h"

namespace scryva {

class PdfObject;

// Functions nest (stitching functions hold functions) at most this many levels deep.
inline constexpr int kMaxFunctionNesting = 10;

// A new function of FunctionType 0, 2, 3 or 4 from a dictionary (types 2 and 3) or stream
// (types 0 and 4) at nesting `depth` (callers pass 0; a stitching function's parts are
// read at its depth + 1). The decoded data of types 0 and 4 is read with OpenStreamData.
// Every malformed entry is runtime code 2, thrown before anything is returned; errors of
// opening and decoding the stream pass on unchanged.
PdfFunctionHandle ParseFunction(EngineContext& ctx, const PdfObject& object, int depth);

}  // namespace scryva
