#pragma once
// The filter chain of an inline image.

#include <string_view>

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

// The name of the first filter that the inline image dictionary `dictionary` names (F or
// Filter, a name or the first of a list), as written; empty when there is none or it is not a
// name. Decides how the data after ID begins.
std::string_view FirstInlineFilterName(EngineContext& ctx, const PdfValue& dictionary);

// Whether that first filter reads text (ASCIIHexDecode or ASCII85Decode, under either name):
// such data may follow ID without white space, and hold an "EI" between white space only
// where they end.
bool FirstInlineFilterIsAscii(EngineContext& ctx, const PdfValue& dictionary);

}  // namespace scryva
