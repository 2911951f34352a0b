// scryva-tool: the developer tool. Every subcommand exits 0 on success; on failure it prints
// one line "error: DOMAIN CODE: what failed" on standard error and exits 1.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pdf/filters/ascii85_filter.h"
#include "pdf/filters/ascii_hex_filter.h"
#include "pdf/filters/dct_filter.h"
#include "pdf/filters/flate_filter.h"
#include "pdf/filters/lzw_filter.h"
#include "pdf/filters/run_length_filter.h"
#include "platform/services.h"
#include "runtime/accounted_memory.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using scryva::EngineContext;
using scryva::ErrorRecord;

// Bytes in memory, handed out in blocks of the file's page size.
class InputProvider final : public scryva::BlockProvider {
 public:
  InputProvider(EngineContext& ctx, const std::vector<uint8_t>& bytes) : ctx_(ctx), bytes_(bytes) {}
  scryva::BlockHandle NextBlock() override {
    const size_t length = std::min<size_t>(4096, bytes_.size() - position_);
    if (length == 0) return scryva::MakeEmptyBlock(ctx_);
    scryva::BlockHandle block = scryva::MakeViewBlock(ctx_, bytes_.data() + position_, length);
    position_ += length;
    return block;
  }
  void Rewind() override { position_ = 0; }
  bool IsAtEnd() const override { return position_ >= bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

int Usage() {
  std::fprintf(stderr,
               "usage: scryva-tool demo\n"
               "       scryva-tool decode FILTER[:KEY=VALUE,...]... <raw >decoded\n"
               "  demo   exercise the engine runtime: memory accounting, arenas, errors\n"
               "  decode pass standard input through decode filters, first named first:\n"
               "         FlateDecode (Predictor, Columns, BitsPerComponent, Colors),\n"
               "         LZWDecode (EarlyChange and the same predictor keys), ASCII85Decode,\n"
               "         ASCIIHexDecode, RunLengthDecode, DCTDecode (Scale: 1, 2, 4 or 8)\n");
  return 2;
}

int Fail(const ErrorRecord& error, const char* what) {
  std::fprintf(stderr, "error: %s %d: %s\n", error.domain, error.code, what);
  return 1;
}

// What the engine can do today: allocate under a budget, keep transient data in an arena,
// and report a failure as an error record while everything held is released.
int RunDemo(EngineContext& ctx) {
  scryva::MemoryAccountant& accountant = ctx.Accountant();
  std::printf("engine context: %llu bytes in use (the main task)\n",
              static_cast<unsigned long long>(accountant.BytesInUse()));
  auto error = scryva::TryRun(ctx, [&] {
    scryva::Arena& arena = ctx.CurrentTask().TransientArena();
    scryva::ArenaCheckpoint checkpoint(arena);
    for (int i = 0; i < 1000; ++i) arena.Allocate(100);
    std::printf("arena after 1000 requests of 100 bytes: %zu heap bytes, %llu in use\n",
                arena.TotalBytes(), static_cast<unsigned long long>(accountant.BytesInUse()));
    checkpoint.RollBack();
    std::printf("arena after rollback: %zu heap bytes kept for reuse\n", arena.TotalBytes());

    scryva::MemoryLimits limits = accountant.Limits();
    limits.hard_limit = accountant.BytesInUse() + 1000;
    accountant.SetLimits(limits);
    std::printf("hard limit set 1000 bytes above the bytes in use; asking for 2000...\n");
    scryva::AllocateOrThrow(ctx, 2000);
  });
  if (error) {
    std::printf("caught: %s code %d (out of memory), %llu bytes in use, peak %llu\n",
                error->domain, error->code,
                static_cast<unsigned long long>(accountant.BytesInUse()),
                static_cast<unsigned long long>(accountant.Peak()));
  }
  return 0;
}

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
int RunDecode(EngineContext& ctx, int argc, char** argv) {
  if (argc < 3) return Usage();
  std::vector<uint8_t> input;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0;)
    input.insert(input.end(), buffer, buffer + n);
  std::string failure;
  auto error = scryva::TryRun(ctx, [&] {
    scryva::ProviderHandle provider(ctx, scryva::NewAccounted<InputProvider>(ctx, ctx, input));
    for (int i = 2; i < argc; ++i) {
      const std::string argument = argv[i];
      const size_t colon = argument.find(':');
      const std::string name = argument.substr(0, colon);
      std::vector<std::pair<std::string, long>> parameters;
      if (colon != std::string::npos && !ParseParameters(argument.substr(colon + 1), parameters)) {
        failure = "bad parameters: " + argument;
        return;
      }
      scryva::PredictorParameters predictor;
      scryva::LzwParameters lzw;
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
        scryva::CreateFlateFilter(ctx, provider, predictor);
      } else if (name == "LZWDecode") {
        scryva::CreateLzwFilter(ctx, provider, lzw, predictor);
      } else if (name == "ASCII85Decode") {
        scryva::CreateAscii85Filter(ctx, provider);
      } else if (name == "ASCIIHexDecode") {
        scryva::CreateAsciiHexFilter(ctx, provider);
      } else if (name == "RunLengthDecode") {
        scryva::CreateRunLengthFilter(ctx, provider);
      } else if (name == "DCTDecode") {
        scryva::ImageDecoderInfo* info = nullptr;
        scryva::CreateDctFilter(ctx, provider, &info);
        info->StartDecoding(scale);
      } else {
        scryva::ThrowRuntimeError(ctx, scryva::kUnsupported);
      }
    }
    for (;;) {
      scryva::BlockHandle block = provider->NextBlock();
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  scryva::platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  if (!ctx) return Fail(scryva::RuntimeError(scryva::kOutOfMemory), "engine set-up");
  const std::string command = argv[1];
  if (command == "demo") return RunDemo(*ctx);
  if (command == "decode") return RunDecode(*ctx, argc, argv);
  return Usage();
}
