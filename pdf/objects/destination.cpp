#include "pdf/objects/destination.h"

#include <cstring>
#include <string_view>

#include "pdf/objects/value_checks.h"

namespace scryva {
namespace {

void CopyDestinationText(ByteBuffer& out, std::string_view text, bool terminate) {
  out.Resize(text.size() + (terminate ? 1 : 0));
  if (!text.empty()) std::memcpy(out.Data(), text.data(), text.size());
  if (terminate) out[text.size()] = 0;
}

}  // namespace

void ParseDestination(DestinationView& view, DestinationRecord& out, const PdfObject& destination,
                      int32_t page_index) {
  switch (destination.Type()) {
    case kValueName:
      CopyDestinationText(out.text, destination.NameText(), /*terminate=*/true);
      out.kind = DestinationKind::kNamedByName;
      return;
    case kValueString:
      CopyDestinationText(out.text, destination.StringBytes(), /*terminate=*/false);
      out.kind = DestinationKind::kNamedByString;
      return;
    default:
      ExplicitDestination(view, out, destination.AsArray(), page_index);
  }
}

void ExplicitDestination(DestinationView& view, DestinationRecord& out, const PdfObject& array,
                         int32_t page_index) {
  EngineContext& ctx = array.Context();
  // Built apart and moved in at the end, so that a failure leaves `out` as it was.
  ExplicitDestinationRecord record(ctx);
  record.page_number = array.IntAt(0);
  record.page_box = view.DestinationPageBox(page_index);
  CopyDestinationText(record.fit, array.NameAt(1).NameText(), /*terminate=*/false);
  const size_t count = array.Count();
  for (size_t i = 2; i < 6 && i < count; ++i) {
    const PdfObject value = array.At(static_cast<int64_t>(i));
    if (value.IsNull()) continue;
    record.parameters[i - 2] = {true, NumberToFixed(ctx, value.Value())};
  }
  out.explicit_destination.reset();
  out.explicit_destination.emplace(std::move(record));
  out.kind = DestinationKind::kExplicit;
}

}  // namespace scryva
