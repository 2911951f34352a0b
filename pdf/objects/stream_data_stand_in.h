#pragma once
// Stream data for the document's own structure, until the general stream opener is in.

#include "pdf/io/block_provider.h"

namespace scryva {

class PdfObject;

// The decoded data of a stream object of the document whose Filter is absent or
// FlateDecode (with its predictor): what cross-reference streams and object streams use.
// Runtime code 2 without a data position or with a Length that is missing, not an integer
// or negative; code 5 for any other filter.
ProviderHandle OpenStructureStreamData(const PdfObject& stream);

}  // namespace scryva
