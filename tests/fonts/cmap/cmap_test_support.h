#pragma once
// CMaps built from text in tests, and their lookups written as text.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fonts/cmap/cmap.h"
#include "runtime/engine_context.h"
#include "tests/support/memory_provider.h"
#include "tests/support/test_engine.h"

namespace scryva::testing {

inline CMapHandle CMapFromText(EngineContext& ctx, const std::string& text, uint32_t width,
                               size_t block = 4096) {
  return MakeCounted<CMap>(ctx, ctx,
                           MakeCounted<MemoryProvider>(ctx, ctx,
                                                       std::vector<uint8_t>(text.begin(), text.end()),
                                                       std::vector<size_t>{block}),
                           width);
}

// The result of one lookup: "value/consumed", a list as "[a b]/consumed", " sp" when the
// space flag is set.
inline std::string DescribeLookup(const CMap& cmap, const std::vector<uint8_t>& bytes) {
  const uint8_t* cursor = bytes.data();
  bool space = false;
  const CodeMappingResult result = cmap.Lookup(cursor, bytes.data() + bytes.size(), &space);
  char text[32];
  std::string out;
  if (result.IsList()) {
    out = "[";
    for (const uint32_t* p = result.list_begin; p != result.list_end; ++p) {
      std::snprintf(text, sizeof text, "%s%X", p == result.list_begin ? "" : " ", *p);
      out += text;
    }
    out += "]";
  } else {
    std::snprintf(text, sizeof text, "%X", result.value);
    out = text;
  }
  out += "/" + std::to_string(cursor - bytes.data());
  if (space) out += " sp";
  return out;
}

}  // namespace scryva::testing
