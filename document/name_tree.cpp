#include "document/name_tree.h"

#include "pdf/objects/optional_object.h"
#include "runtime/byte_string.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"

namespace scryva {
namespace {

int CompareKey(const PdfObject& string, const uint8_t* key, const uint8_t* key_end) {
  const std::string_view bytes = string.StringBytes();
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  return CompareByteRanges(begin, begin + bytes.size(), key, key_end);
}

PdfObject ScanLeaf(const PdfObject& names, const uint8_t* key, const uint8_t* key_end) {
  const size_t count = names.Count();
  for (size_t i = 0; i < count; i += 2) {
    const PdfObject stored = names.At(static_cast<int64_t>(i)).AsString();
    if (CompareKey(stored, key, key_end) != 0) continue;
    // A key without a value after it is damage only when it is the key asked for.
    if (i + 1 >= count) ThrowRuntimeError(names.Context(), kMalformed);
    return names.At(static_cast<int64_t>(i + 1));
  }
  return PdfObject(names.Context(), names.Document());
}

}  // namespace

PdfObject NameTreeLookup(const PdfObject& node, const uint8_t* key, const uint8_t* key_end) {
  EngineContext& ctx = node.Context();
  // One level of recursion per tree level: this is what ends a cyclic tree.
  CheckStackDepth(ctx);
  const OptionalObject names = node.GetOptionalArray("Names");
  if (names) return ScanLeaf(names.Get(), key, key_end);

  const PdfObject kids = node.GetArray("Kids");
  const size_t count = kids.Count();
  for (size_t i = 0; i < count; ++i) {
    const PdfObject kid = kids.At(static_cast<int64_t>(i)).AsDictionary();
    const PdfObject limits = kid.GetArray("Limits");
    const PdfObject lower = limits.StringAt(0);
    const PdfObject upper = limits.StringAt(1);
    if (CompareKey(lower, key, key_end) > 0) continue;
    if (CompareKey(upper, key, key_end) < 0) continue;
    // The kid whose range holds the key decides, even when it does not hold the key itself.
    return NameTreeLookup(kid, key, key_end);
  }
  return PdfObject(ctx, node.Document());
}

}  // namespace scryva
