// scryva-tool check FILE [--password P]: resolves every object the cross-reference sections
// list and decodes every stream; prints "objects: N streams: M failed: K". Any failure
// makes the check fail: the summary is printed all the same, followed by one error line
// that names the first failure.

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pdf/objects/pdf_container.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {
namespace {

// More object numbers than any real file has; a file that lists more (a stream section can
// claim up to 2^31 entries in a few bytes) is refused rather than walked for hours.
constexpr uint64_t kMaxObjectNumbers = uint64_t{1} << 23;
// Decoded bytes read of one stream at most: a small stream can inflate without end.
constexpr uint64_t kMaxStreamBytes = uint64_t{512} << 20;

// Object numbers already listed by a newer section (or an earlier subsection of the same
// one), kept as disjoint half-open ranges.
class NumberRanges {
 public:
  // The parts of [first, end) not yet covered; then covers [first, end).
  std::vector<std::pair<int64_t, int64_t>> TakeUncovered(int64_t first, int64_t end) {
    std::vector<std::pair<int64_t, int64_t>> pieces;
    int64_t at = first;
    auto it = ranges_.upper_bound(first);
    if (it != ranges_.begin()) {
      auto before = std::prev(it);
      if (before->second > at) at = before->second;
    }
    for (; it != ranges_.end() && it->first < end; ++it) {
      if (it->first > at) pieces.emplace_back(at, it->first);
      if (it->second > at) at = it->second;
    }
    if (at < end) pieces.emplace_back(at, end);
    Cover(first, end);
    return pieces;
  }

 private:
  void Cover(int64_t first, int64_t end) {
    if (first >= end) return;
    auto it = ranges_.upper_bound(first);
    if (it != ranges_.begin()) {
      auto before = std::prev(it);
      if (before->second >= first) {
        first = before->first;
        if (before->second > end) end = before->second;
        it = ranges_.erase(before);
      }
    }
    while (it != ranges_.end() && it->first <= end) {
      if (it->second > end) end = it->second;
      it = ranges_.erase(it);
    }
    ranges_.emplace(first, end);
  }

  std::map<int64_t, int64_t> ranges_;
};

struct CheckCounts {
  uint64_t objects = 0;
  uint64_t streams = 0;
  uint64_t failed = 0;
  std::optional<ErrorRecord> first_error;
  std::string first_failure;
  bool too_many_numbers = false;

  void Failure(const ErrorRecord& error, const std::string& what) {
    ++failed;
    if (!first_error) {
      first_error = error;
      first_failure = what;
    }
  }
};

// Reads every decoded byte of a stream object.
void DecodeStream(EngineContext& ctx, const PdfObject& stream) {
  ProviderHandle provider = OpenStreamData(stream);
  uint64_t total = 0;
  for (;;) {
    const BlockHandle block = provider->NextBlock();
    if (block->IsEmpty()) break;
    total += block->Length();
    if (total > kMaxStreamBytes) ThrowRuntimeError(ctx, kOutOfRange);
  }
}

void CheckObject(EngineContext& ctx, PdfDocument& document, int32_t number, CheckCounts& counts) {
  ++counts.objects;
  bool is_stream = false;
  const auto error = TryRun(ctx, [&] {
    const PdfObject object = document.FetchObject(ctx, PdfReference{number, 0});
    const PdfValue& value = object.Value();
    is_stream = value.type == kValueDictionary && value.payload.container->stream_position != 0;
    if (!is_stream) return;
    ++counts.streams;
    DecodeStream(ctx, object);
  });
  if (error) {
    counts.Failure(*error, (is_stream ? "the data of stream " : "object ") + std::to_string(number));
  }
}

void CheckSection(EngineContext& ctx, PdfDocument& document, uint64_t offset,
                  NumberRanges& listed, uint64_t& numbers, CheckCounts& counts) {
  std::vector<XRefSubsection> subsections;
  uint64_t hidden_stream = 0;
  const auto error = TryRun(ctx, [&] {
    const CountedHandle<XRefSection> section = document.LookupSection(offset);
    subsections.assign(section->Subsections().begin(), section->Subsections().end());
    hidden_stream = section->HiddenStream();
  });
  if (error) {
    counts.Failure(*error, "the cross-reference section at " + std::to_string(offset));
    return;
  }
  for (const XRefSubsection& subsection : subsections) {
    const int64_t first = subsection.first;
    for (const auto& [start, end] : listed.TakeUncovered(first, first + subsection.count)) {
      numbers += static_cast<uint64_t>(end - start);
      if (numbers > kMaxObjectNumbers) {
        counts.too_many_numbers = true;
        ThrowRuntimeError(ctx, kOutOfRange);
      }
      for (int64_t n = start; n < end; ++n) {
        const auto number = static_cast<int32_t>(n);
        XRefEntry entry;
        const auto lookup = TryRun(ctx, [&] { entry = document.FindXRefEntry(number); });
        if (lookup) {
          // The entries are read a block at a time: when a block cannot be read, the rest of
          // it fails alike and is skipped (a table line without an entry's shape fails alone,
          // but the file's verdict is given by then).
          counts.Failure(*lookup, "the cross-reference entry of object " + std::to_string(number));
          n = first + ((n - first) | int64_t{XRefSection::kBlockEntries - 1});
          continue;
        }
        if (entry.kind == XRefEntryKind::kInUse || entry.kind == XRefEntryKind::kCompressed) {
          CheckObject(ctx, document, number, counts);
        }
      }
    }
  }
  // A hybrid file's hidden stream comes after its table, as lookups take them.
  if (hidden_stream != 0) CheckSection(ctx, document, hidden_stream, listed, numbers, counts);
}

}  // namespace

int RunCheck(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParseDocumentArguments(arguments);
  if (!parsed) return 2;
  if (parsed->positional.size() != 1) return UsageError("check FILE [--password P]");
  const std::string& path = parsed->positional[0];
  CheckCounts counts;
  std::string step = "opening " + path;
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    const auto chain = TryRun(ctx, [&] { document->LoadWholeChain(); });
    if (chain) counts.Failure(*chain, "the chain of cross-reference sections");
    const std::vector<uint64_t> offsets(document->KnownChain().begin(),
                                        document->KnownChain().end());
    NumberRanges listed;
    uint64_t numbers = 0;
    step = "checking " + path;
    for (const uint64_t offset : offsets) {
      CheckSection(ctx, *document, offset, listed, numbers, counts);
    }
  });
  if (error && counts.too_many_numbers) {
    step += ": its sections list more than " + std::to_string(kMaxObjectNumbers) + " objects";
  }
  if (error) return opener.Fail(*error, step);
  std::printf("objects: %llu streams: %llu failed: %llu\n",
              static_cast<unsigned long long>(counts.objects),
              static_cast<unsigned long long>(counts.streams),
              static_cast<unsigned long long>(counts.failed));
  if (counts.first_error) {
    return Fail(*counts.first_error, std::to_string(counts.failed) + " failed in " + path +
                                         ", the first: " + counts.first_failure);
  }
  return 0;
}

}  // namespace scryva::tool
