// Stream data through the whole opening path, beside the filter alone and zlib.
//
// OpenStreamData reads a stream of a PDF file through the file's page cache (FileDataSource),
// the stream's byte range and the raw provider before the Flate filter; the reference is the
// same Flate filter fed from memory, and zlib's uncompress of the same bytes. The ratios show
// what opening a stream in a document costs on top of decoding it. The memory figure is the
// accountant's peak above what was in use before, while 32 MB are decoded: streams are read
// block by block, never whole.
//
// Also: a page whose Contents is an array of 200 streams read as one, beside one stream of
// the same bytes; and the rate at which inline-image data is read in pieces that end before
// every "E" (each piece is a copy, since the content stream moves on).

#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/filters/flate_filter.h"
#include "pdf/io/data_source_stream.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/file_data_source.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/raw_stream_provider.h"
#include "pdf/io/view_provider.h"
#include "pdf/objects/inline_image_data_provider.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/page_contents.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

const uint8_t* AsBytes(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

using namespace scryva;

// Page content: text operators with varying numbers.
std::string SampleContent(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "BT /F" + std::to_string(i % 7) + " 9.5 Tf " + std::to_string(40 + i % 300) + " " +
            std::to_string(800 - i % 700) + " Td [(Some text on line )" + std::to_string(i) +
            "(.)] TJ ET\n";
  }
  text.resize(size);
  return text;
}

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  out.resize(size);
  return out;
}

// A file of numbered objects (no cross-reference table: the resolver knows the offsets).
class BenchDocument final : public ObjectResolver {
 public:
  void Add(int32_t number, const std::string& body) {
    offsets_[number] = bytes_.size() + std::to_string(number).size() + 7;
    bytes_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  void AddStream(int32_t number, const std::string& dictionary, const std::string& data) {
    Add(number, "<< /Length " + std::to_string(data.size()) + " " + dictionary +
                    " >>\nstream\n" + data + "\nendstream");
  }
  void Open(EngineContext& ctx, DataSourceHandle source) { source_ = std::move(source); (void)ctx; }
  const std::string& Bytes() const { return bytes_; }

  PdfObject FetchObject(EngineContext& ctx, const PdfReference& reference) override {
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    DataSourceStream stream(source_, offsets_.at(reference.number));
    ParseObjectBody(*object, stream);
    return PdfObject::FromLoaded(ctx, std::move(object), this);
  }
  DataSourceHandle StreamSource() override { return source_; }

 private:
  std::string bytes_ = "%PDF-1.7\n";
  std::map<int32_t, uint64_t> offsets_;
  DataSourceHandle source_;
};

size_t Drain(BlockProvider& provider) {
  size_t total = 0;
  for (;;) {
    BlockHandle block = provider.NextBlock();
    if (block->IsEmpty()) return total;
    bench::KeepAlive(block->Data()[block->Length() - 1]);
    total += block->Length();
  }
}

void PrintThroughput(const char* what, size_t bytes, double seconds) {
  std::printf("%-48s %10.1f MB/s\n", what, static_cast<double>(bytes) / seconds / 1e6);
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_holder = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_holder;
  constexpr int kRepeats = 9;

  const std::string content = SampleContent(32u << 20);
  const std::string compressed = Deflate(content);
  BenchDocument document;
  document.AddStream(1, "/Filter /FlateDecode", compressed);
  // A page of 200 content streams, and one stream of the same bytes.
  std::string parts;
  std::string joined;
  for (int i = 0; i < 200; ++i) {
    const std::string part = SampleContent(20000 + i);
    document.AddStream(100 + i, "/Filter /FlateDecode", Deflate(part));
    parts += std::to_string(100 + i) + " 0 R ";
    joined += (i == 0 ? "" : " ") + part;
  }
  document.Add(2, "<< /Type /Page /Contents [" + parts + "] >>");
  document.AddStream(3, "/Filter /FlateDecode", Deflate(joined));
  document.Add(4, "<< /Type /Page /Contents 3 0 R >>");

  const char* path = "/tmp/scryva-stream-data-bench.pdf";
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(document.Bytes().data(), 1, document.Bytes().size(), file);
    std::fclose(file);
  } else {
    std::printf("cannot write %s\n", path);
    return 1;
  }

  const auto error = TryRun(ctx, [&] {
    document.Open(ctx, MakeCounted<FileDataSource>(ctx, ctx, u"/tmp/scryva-stream-data-bench.pdf"));
    std::printf("%zu bytes of content compressed to %zu (zlib level 6), best of %d\n",
                content.size(), compressed.size(), kRepeats);
    const PdfObject stream = document.FetchObject(ctx, {1, 0});
    // First, while nothing else has raised the accountant's peak.
    const uint64_t before = ctx.Accountant().BytesInUse();
    {
      ProviderHandle provider = OpenStreamData(stream);
      Drain(*provider);
    }
    const uint64_t peak = ctx.Accountant().Peak() - before;

    std::string out(content.size(), '\0');
    const double zlib_seconds = bench::BestSeconds(kRepeats, [&] {
      uLongf size = out.size();
      uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(compressed.data()), compressed.size());
      bench::KeepAlive(out[size - 1]);
    });
    const double filter_seconds = bench::BestSeconds(kRepeats, [&] {
      ProviderHandle provider = MakeCounted<ViewProvider>(ctx, ctx, AsBytes(compressed), compressed.size());
      CreateFlateFilter(ctx, provider);
      Drain(*provider);
    });
    size_t decoded = 0;
    const double open_seconds = bench::BestSeconds(kRepeats, [&] {
      ProviderHandle provider = OpenStreamData(stream);
      decoded = Drain(*provider);
    });
    if (decoded != content.size()) std::printf("decoded %zu bytes, expected %zu\n", decoded, content.size());
    PrintThroughput("zlib uncompress (one buffer)", content.size(), zlib_seconds);
    PrintThroughput("FlateFilter over memory", content.size(), filter_seconds);
    PrintThroughput("OpenStreamData over the file's page cache", content.size(), open_seconds);
    bench::PrintRatio("throughput ratio OpenStreamData / FlateFilter", filter_seconds, open_seconds);
    bench::PrintRatio("throughput ratio OpenStreamData / zlib", zlib_seconds, open_seconds);
    std::printf("%-48s %10.1f KB (the file's cached pages included)\n",
                "memory peak while decoding 32 MB", static_cast<double>(peak) / 1024);

    const PdfObject many = document.FetchObject(ctx, {2, 0});
    const PdfObject one = document.FetchObject(ctx, {4, 0});
    size_t many_bytes = 0;
    size_t one_bytes = 0;
    const double many_seconds = bench::BestSeconds(kRepeats, [&] {
      ProviderHandle provider = OpenPageContents(many);
      many_bytes = Drain(*provider);
    });
    const double one_seconds = bench::BestSeconds(kRepeats, [&] {
      ProviderHandle provider = OpenPageContents(one);
      one_bytes = Drain(*provider);
    });
    if (many_bytes != joined.size() || one_bytes != joined.size()) std::printf("contents differ in size\n");
    PrintThroughput("page contents: 200 streams", many_bytes, many_seconds);
    PrintThroughput("page contents: 1 stream of the same bytes", one_bytes, one_seconds);
    bench::PrintRatio("throughput ratio 200 streams / 1 stream", one_seconds, many_seconds);

    // Image-like bytes, with an "E" every 256 bytes on average.
    std::string image(16u << 20, '\0');
    uint32_t noise = 1;
    for (char& c : image) {
      noise = noise * 1103515245 + 12345;
      c = static_cast<char>(noise >> 24);
    }
    size_t pieces = 0;
    const double pieces_seconds = bench::BestSeconds(kRepeats, [&] {
      DecodedStream content_stream(MakeCounted<ViewProvider>(ctx, ctx, AsBytes(image), image.size()));
      InlineImageDataProvider provider(content_stream);
      pieces = 0;
      for (;;) {
        BlockHandle block = provider.NextBlock();
        if (block->IsEmpty()) break;
        ++pieces;
      }
    });
    PrintThroughput("inline image data in pieces before each E", image.size(), pieces_seconds);
    std::printf("%-48s %10.1f bytes\n", "  average piece", static_cast<double>(image.size()) / static_cast<double>(pieces));
  });
  std::remove(path);
  if (error) {
    std::printf("error: %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
