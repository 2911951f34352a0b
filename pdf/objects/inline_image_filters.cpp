#include "pdf/objects/inline_image_filters.h"

#include "pdf/filters/filter_table.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

void ApplyInlineFilter(EngineContext& ctx, ProviderHandle& provider, const PdfValue& name,
                       const PdfValue& parms, bool abbreviations) {
  const FilterTableEntry* entry =
      FindInlineFilterByName(ValueAsName(ctx, name).Text(), abbreviations);
  if (entry == nullptr) ThrowRuntimeError(ctx, kUnsupported);
  entry->factory(ctx, provider, DecodeParms::FromOperand(ctx, parms), abbreviations, nullptr);
}

}  // namespace

void BuildInlineImageFilters(EngineContext& ctx, ProviderHandle& provider,
                             const PdfValue& dictionary, bool abbreviations) {
  const PdfValue& filter =
      *DictLookupKnownKey(ctx, dictionary, kImageKeyFilter, abbreviations);
  const PdfValue& parms =
      *DictLookupKnownKey(ctx, dictionary, kImageKeyDecodeParms, abbreviations);
  switch (filter.type) {
    case kValueNull:
      return;
    case kValueName:
      ApplyInlineFilter(ctx, provider, filter, parms, abbreviations);
      return;
    case kValueArray: {
      const PdfContainer& names = *filter.payload.container;
      const PdfContainer* parms_list = nullptr;
      if (!parms.IsNull()) {
        parms_list = &ValueAsArray(ctx, parms);
        if (parms_list->Count() != names.Count()) ThrowRuntimeError(ctx, kMalformed);
      }
      const PdfValue* parms_it = parms_list != nullptr ? parms_list->values.begin() : nullptr;
      for (const PdfValue& name : names.values) {
        const PdfValue& element_parms = parms_list != nullptr ? *parms_it++ : kSharedNull;
        ApplyInlineFilter(ctx, provider, name, element_parms, abbreviations);
      }
      return;
    }
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
}

std::string_view FirstInlineFilterName(EngineContext& ctx, const PdfValue& dictionary) {
  const PdfValue* filter = DictLookupKnownKey(ctx, dictionary, kImageKeyFilter, true);
  if (filter->type == kValueArray) {
    const PdfContainer& array = *filter->payload.container;
    if (array.Count() == 0) return {};
    filter = ArrayElement(ctx, array, 0);
  }
  if (filter->type != kValueName) return {};
  return filter->payload.name->Text();
}

bool FirstInlineFilterIsAscii(EngineContext& ctx, const PdfValue& dictionary) {
  const std::string_view name = FirstInlineFilterName(ctx, dictionary);
  return name == "ASCIIHexDecode" || name == "AHx" || name == "ASCII85Decode" || name == "A85";
}

}  // namespace scryva
