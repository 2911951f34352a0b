// scryva-tool decode: standard input through decode filters onto standard output.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/filters/ascii85_filter.h"
#include "pdf/filters/ascii_hex_filter.h"
#include "pdf/filters/dct_filter.h"
#include "pdf/filters/flate_filter.h"
#include "pdf/filters/lzw_filter.h"
#include "pdf/filters/run_length_filter.h"
#include "pdf/io/view_provider.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {
namespace {

// Reads the integer parameters "KEY=VALUE,..." after a filter's name.
bool ParseParameters(const std::string& text, std::vector<std::pair<std::string, long>>& out) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    const size_t equals = item.find('=');
    if (equals == std::string::npos) return false;
    char* end = nullptr;
    const long value = std::strtol(item.c_str() + equals + 1, &end, 10);
    if (*end != '\0') return false;
    out.emplace_back(item.substr(0, equals), value);
    at = comma + 1;
  }
  return true;
}

// Decodes standard input through the named filters onto standard output.
}  // namespace

int RunDecode(EngineContext& ctx, const Arguments& arguments) {
  if (arguments.empty()) return UsageError("decode needs at least one filter");
  std::vector<uint8_t> input;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0;)
    input.insert(input.end(), buffer, buffer + n);
  std::string failure;
  auto error = TryRun(ctx, [&] {
    ProviderHandle provider(ctx, NewAccounted<ViewProvider>(ctx, ctx, input.data(), input.size()));
    for (const std::string& argument : arguments) {
      const size_t colon = argument.find(':');
      const std::string name = argument.substr(0, colon);
      std::vector<std::pair<std::string, long>> parameters;
      if (colon != std::string::npos && !ParseParameters(argument.substr(colon + 1), parameters)) {
        failure = "bad parameters: " + argument;
        return;
      }
      PredictorParameters predictor;
      LzwParameters lzw;
      int scale = 1;
      for (const auto& [key, value] : parameters) {
        const auto narrow = static_cast<int32_t>(value);
        if (key == "Predictor") predictor.predictor = narrow;
        else if (key == "Columns") predictor.columns = narrow;
        else if (key == "BitsPerComponent") predictor.bits_per_component = narrow;
        else if (key == "Colors") predictor.colors = narrow;
        else if (key == "EarlyChange") lzw.early_change = narrow;
        else if (key == "Scale") scale = narrow;
      }
      if (name == "FlateDecode") {
        CreateFlateFilter(ctx, provider, predictor);
      } else if (name == "LZWDecode") {
        CreateLzwFilter(ctx, provider, lzw, predictor);
      } else if (name == "ASCII85Decode") {
        CreateAscii85Filter(ctx, provider);
      } else if (name == "ASCIIHexDecode") {
        CreateAsciiHexFilter(ctx, provider);
      } else if (name == "RunLengthDecode") {
        CreateRunLengthFilter(ctx, provider);
      } else if (name == "DCTDecode") {
        ImageDecoderInfo* info = nullptr;
        CreateDctFilter(ctx, provider, &info);
        info->StartDecoding(scale);
      } else {
        ThrowRuntimeError(ctx, kUnsupported);
      }
    }
    for (;;) {
      BlockHandle block = provider->NextBlock();
      if (block->IsEmpty()) break;
      std::fwrite(block->Data(), 1, block->Length(), stdout);
    }
  });
  if (!failure.empty()) {
    std::fprintf(stderr, "error: %s\n", failure.c_str());
    return 2;
  }
  if (error) return Fail(*error, "decoding standard input");
  return 0;
}

}  // namespace scryva::tool
