#pragma once
// The filter chain of an inline image.

#include "pdf/io/block_provider.h"
#include "pdf/objects/pdf_value.h"

namespace scryva {

class EngineContext;

// Replaces `provider` (the image's bytes in the content stream) by the chain that the inline
// image dictionary `dictionary` (a raw operand, read as it stands) names: its Filter and
// DecodeParms entries, "F" and "DP" counting for them with `abbreviations`, as do the short
// filter names. No Filter leaves the provider as it is. The data is never decrypted here: the
// content stream that holds the image is decrypted as a whole.
//
// Runtime code 2: Filter neither a name nor an array, an element of the list that is not a
// name, DecodeParms that are not an array as long as the list, JBIG2Decode. Runtime code 5: a
// filter name the inline table does not know.
void BuildInlineImageFilters(EngineContext& ctx, ProviderHandle& provider,
                             const PdfValue& dictionary, bool abbreviations);

}  // namespace scryva
