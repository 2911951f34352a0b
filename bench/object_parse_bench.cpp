// Parse throughput of object syntax: a generated file of indirect objects (page-tree and
// font dictionaries, content-stream dictionaries with their stream keyword, arrays of
// numbers, strings with escapes, hex strings, names with escapes, references) read the way
// the object loader reads them: header, one value, "endobj". The figures are megabytes of
// object syntax per second and objects per second, from memory, from a file through its
// page cache, and from a provider in 4,096-byte blocks (as decoded object streams arrive).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/io/data_source_stream.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/file_data_source.h"
#include "pdf/io/memory_block.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/loaded_object.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/operand_stack.h"
#include "pdf/objects/token_handlers.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr size_t kTargetBytes = 48u << 20;
constexpr int kRepeats = 5;

std::string GenerateObjects(size_t target, int* count) {
  std::mt19937 random(2024);
  std::string out;
  out.reserve(target + 4096);
  int number = 1;
  auto real = [&] {
    return std::to_string(random() % 1000) + "." + std::to_string(random() % 10000);
  };
  while (out.size() < target) {
    out += std::to_string(number) + " 0 obj\n";
    switch (number % 6) {
      case 0:
        out += "<< /Type /Page /Parent " + std::to_string(random() % 500 + 1) +
               " 0 R /MediaBox [0 0 612 792] /CropBox [" + real() + " " + real() + " " + real() +
               " " + real() + "] /Resources << /Font << /F1 " + std::to_string(random() % 900) +
               " 0 R /F2 " + std::to_string(random() % 900) +
               " 0 R >> /ProcSet [/PDF /Text /ImageB] >> /Contents " +
               std::to_string(number + 1) + " 0 R /Rotate 0 >>";
        break;
      case 1:
        out += "<< /Length " + std::to_string(random() % 5000) +
               " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 5 >> >>\nstream\n";
        break;
      case 2: {
        out += "[";
        for (int i = 0; i < 40; ++i) out += std::to_string(random() % 2000) + " ";
        for (int i = 0; i < 10; ++i) out += real() + " ";
        out += "]";
        break;
      }
      case 3:
        out += "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica#2DBold /Encoding "
               "<< /Type /Encoding /Differences [32 /space /exclam /quotedbl 65 /A /B /C] >> "
               "/FirstChar 32 /LastChar 126 /Widths " +
               std::to_string(number + 1) + " 0 R >>";
        break;
      case 4:
        out += "<< /Title (A title with \\(parentheses\\) and an escape\\n at the end) /Author "
               "(Someone) /ID [<8a3f2c1d9e0b4a7f6c5d3e2f1a0b9c8d> <00112233445566778899aabbccddeeff>] "
               "/CreationDate (D:20240102030405+01'00') /Trapped false >>";
        break;
      default:
        out += "<< /Kids [";
        for (int i = 0; i < 20; ++i) out += std::to_string(random() % 100000) + " 0 R ";
        out += "] /Count 20 /Type /Pages /Limits [(aaa) (zzz)] /Nums [1 null 2 true 3 -4.5] >>";
        break;
    }
    out += "\nendobj\n";
    ++number;
  }
  *count = number - 1;
  return out;
}

// Reads every object of the stream as the loader does; returns the number read.
int ReadAllObjects(EngineContext& ctx, InputStream& stream) {
  int objects = 0;
  Arena scratch(ctx, 4096, 1024);
  ChunkedSequence<PdfValue> values(scratch, 4);
  OperandStack header(values, scratch);
  for (;;) {
    stream.SkipWhitespaceAndComments();
    if (stream.AtEnd()) break;
    ReadNumberToken(ctx, stream, header);
    stream.SkipWhitespaceAndComments();
    ReadNumberToken(ctx, stream, header);
    stream.SkipWhitespaceAndComments();
    stream.ExpectKeyword("obj");
    header.Clear();
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    ParseObjectBody(*object, stream);
    stream.SkipWhitespaceAndComments();
    stream.ExpectKeyword("endobj");
    ++objects;
  }
  return objects;
}

// A provider over bytes in memory in blocks of 4,096 copied bytes, as a decode filter
// hands them out.
class BlockCopyProvider final : public BlockProvider {
 public:
  BlockCopyProvider(EngineContext& ctx, const std::string& bytes) : ctx_(ctx), bytes_(bytes) {}
  BlockHandle NextBlock() override {
    const size_t n = std::min<size_t>(4096, bytes_.size() - position_);
    BlockHandle block = MakeMemoryBlockCopy(ctx_, reinterpret_cast<const uint8_t*>(bytes_.data()) + position_, n);
    position_ += n;
    return block;
  }
  void Rewind() override { position_ = 0; }
  bool IsAtEnd() const override { return position_ >= bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const std::string& bytes_;
  size_t position_ = 0;
};

void Report(const char* what, size_t bytes, int objects, double seconds) {
  std::printf("%-40s %8.1f MB/s %12.0f objects/s\n", what, bytes / seconds / 1e6,
              objects / seconds);
}

}  // namespace

int main() {
  platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  int count = 0;
  const std::string text = GenerateObjects(kTargetBytes, &count);
  std::printf("%zu bytes of object syntax, %d objects, best of %d runs\n", text.size(), count,
              kRepeats);

  const std::string path = "/tmp/scryva_object_parse_bench_" + std::to_string(::getpid()) + ".txt";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  const std::u16string path16(path.begin(), path.end());

  int seen = 0;
  auto error = TryRun(*ctx, [&] {
    const double memory = bench::BestSeconds(kRepeats, [&] {
      DataSourceStream stream(MakeCounted<MemoryDataSource>(
                                  *ctx, *ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                              0);
      seen = ReadAllObjects(*ctx, stream);
    });
    Report("from memory (one block)", text.size(), seen, memory);

    const double file = bench::BestSeconds(kRepeats, [&] {
      // A fresh source each run: the pages are read from the file, then from the cache.
      DataSourceStream stream(MakeCounted<FileDataSource>(*ctx, *ctx, path16), 0);
      seen = ReadAllObjects(*ctx, stream);
    });
    Report("from a file through the page cache", text.size(), seen, file);

    const double blocks = bench::BestSeconds(kRepeats, [&] {
      DecodedStream stream(MakeCounted<BlockCopyProvider>(*ctx, *ctx, text));
      seen = ReadAllObjects(*ctx, stream);
    });
    Report("from a provider in 4,096-byte blocks", text.size(), seen, blocks);
  });
  std::remove(path.c_str());
  if (error) {
    std::printf("error: %s %d\n", error->domain, error->code);
    return 1;
  }
  if (seen != count) {
    std::printf("error: read %d objects of %d\n", seen, count);
    return 1;
  }
  return 0;
}
