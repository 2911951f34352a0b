#pragma once
// A page's content streams, read as one.

#include "pdf/io/block_provider.h"

namespace scryva {

class PdfObject;

// The page's Contents as one provider, every stream opened with the abbreviations of page
// contents allowed: a stream is opened as it is; an array of one element opens that element;
// an array of several is read as the concatenation of its streams with one space between
// neighbours, each opened when the reading reaches it; no Contents gives an empty provider.
// Runtime code 2 for Contents of another type and for an element that is not a stream; the
// errors of opening a stream (OpenStreamData) arise when it is opened.
ProviderHandle OpenPageContents(const PdfObject& page);

}  // namespace scryva
