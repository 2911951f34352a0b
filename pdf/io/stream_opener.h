#pragma once
// What a provider that reads several streams in turn needs to open each one.

#include "pdf/io/block_provider.h"

namespace scryva {

class PdfObject;

// Opens a stream object's decoded data (decryption and filters applied) as a provider.
// The document implements it; `abbreviations` lets inline-image abbreviations stand for
// the filter keys and names (page contents use them).
class StreamOpener {
 public:
  virtual ProviderHandle OpenStreamData(const PdfObject& stream, bool abbreviations) = 0;

 protected:
  ~StreamOpener() = default;
};

}  // namespace scryva
