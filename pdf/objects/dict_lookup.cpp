#include "pdf/objects/dict_lookup.h"

#include <cstring>

#include "pdf/objects/pdf_container.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

bool NameEquals(const PdfName& name, std::string_view text) {
  return static_cast<size_t>(name.length) == text.size() &&
         (text.empty() || std::memcmp(name.Bytes(), text.data(), text.size()) == 0);
}

template <class Matches>
const PdfValue* Lookup(EngineContext& ctx, const PdfValue& dictionary, Matches matches) {
  if (dictionary.type != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
  const PdfValueList& values = dictionary.payload.container->values;
  const PdfValue* end = values.end();
  for (const PdfValue* it = values.begin(); it != end; ++it) {
    const PdfValue& key = *it;
    if (key.type != kValueName) ThrowRuntimeError(ctx, kMalformed);
    const bool hit = matches(*key.payload.name);
    ++it;
    if (it == end) ThrowRuntimeError(ctx, kMalformed);  // a key without a value
    if (hit) return it;
  }
  return &kSharedNull;
}

}  // namespace

const PdfValue* DictLookup(EngineContext& ctx, const PdfValue& dictionary, std::string_view key) {
  return Lookup(ctx, dictionary, [&](const PdfName& name) { return NameEquals(name, key); });
}

const PdfValue* DictLookupKnownKey(EngineContext& ctx, const PdfValue& dictionary, ImageKey key,
                                   bool allow_abbreviation) {
  // A dictionary that holds both forms is read by its full name wherever the two stand, as
  // other readers read it: writers that add a full key to an abbreviated dictionary mean it.
  const ImageKeyNames& names = kImageKeyTable[key];
  const PdfValue* full = DictLookup(ctx, dictionary, names.full);
  if (full != &kSharedNull || !allow_abbreviation) return full;
  return DictLookup(ctx, dictionary, names.abbreviation);
}

const PdfValue* ArrayElement(EngineContext& ctx, const PdfContainer& array, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= array.values.Count()) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  return &array.values.At(static_cast<size_t>(index));
}

}  // namespace scryva
