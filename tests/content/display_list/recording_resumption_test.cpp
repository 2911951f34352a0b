// A recording stopped by a quiet error, or by a shortage of memory, resumes at its last
// committed operator and ends with the list an uninterrupted recording makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/display_list/display_list.h"
#include "pdf/io/block_provider.h"
#include "pdf/io/memory_block.h"
#include "pdf/objects/content_scope.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/try_frame.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// Hands out the content in blocks of `block` bytes; the first fetch of each block fails with
// the quiet error of a data exchange that has not delivered yet. The record of failed blocks
// outlives the provider, so that each block fails once over every reopening.
class OnceFailingProvider final : public BlockProvider {
 public:
  OnceFailingProvider(EngineContext& ctx, const std::string& bytes, size_t block,
                      std::set<size_t>& failed)
      : ctx_(ctx), bytes_(bytes), block_(block), failed_(failed) {}

  BlockHandle NextBlock() override {
    const size_t index = position_ / block_;
    if (position_ < bytes_.size() && failed_.insert(index).second) {
      ThrowError(ctx_, ErrorRecord{kDataIoDomain, 0, 0});
    }
    const size_t length = std::min(block_, bytes_.size() - std::min(position_, bytes_.size()));
    BlockHandle block = MakeMemoryBlockCopy(
        ctx_, reinterpret_cast<const uint8_t*>(bytes_.data()) + position_, length);
    position_ += length;
    return block;
  }
  void Rewind() override { position_ = 0; }
  bool IsAtEnd() const override { return position_ >= bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const std::string& bytes_;
  size_t block_;
  std::set<size_t>& failed_;
  size_t position_ = 0;
};

// A page's resources with content from memory.
class FailingScope final : public ContentScope {
 public:
  FailingScope(ContentScopeHandle page, std::string content, size_t block)
      : page_(std::move(page)), content_(std::move(content)), block_(block) {}
  ProviderHandle OpenContents() const override {
    ++openings;
    EngineContext& ctx = page_->SourceObject().Context();
    return MakeCounted<OnceFailingProvider>(ctx, ctx, content_, block_, failed_);
  }
  const PdfObject& SourceObject() const override { return page_->SourceObject(); }
  const OptionalObject& Resources() const override { return page_->Resources(); }
  const OptionalObject& PageResources() const override { return page_->PageResources(); }
  size_t MemorySize() const override { return sizeof(*this); }

  mutable int openings = 0;

 private:
  ContentScopeHandle page_;
  std::string content_;
  size_t block_;
  mutable std::set<size_t> failed_;
};

// Content that meets every kind of record: repeats, matrices, objects, paths, marked
// content, XObjects, ExtGStates, text.
std::string MixedContent(int groups) {
  std::string content;
  for (int i = 0; i < groups; ++i) {
    const std::string n = std::to_string(i % 5);
    content += "q 1 0 0 1 " + n + " 7 cm /G1 gs 0.5 g 1 0 0 RG " + n + " w [2 " + n + "] 0 d\n";
    content += n + " 0 m 10 " + n + " l 5 5 10 10 15 " + n + " c h 2 2 4 4 re W n\n";
    content += "/P <</MCID " + n + ">> BDC BT /F1 12 Tf 1 0 0 1 20 " + n + " Tm (Line " + n +
               ") Tj [(a) -20 (b)] TJ 3 TL T* (q) ' 1 2 (z) \" ET EMC\n";
    content += "/Im1 Do /Fm1 Do /Sh sh /CS0 cs 0.1 0.2 0.3 sc /P1 scn Q % comment " + n + "\n";
  }
  return content;
}

testing::PageSpec MixedPage() {
  testing::PageSpec spec;
  spec.resources =
      "<< /XObject << /Im1 5 0 R /Fm1 6 0 R >> /ExtGState << /G1 << /LW 2 /BM /Screen >> >>"
      " /ColorSpace << /CS0 /DeviceRGB >> /Shading << /Sh << /ShadingType 2 >> >> >>";
  spec.page_entries = "/StructParents 4";
  spec.streams[5] = {"<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 >>", "x"};
  spec.streams[6] = {"<< /Subtype /Form /BBox [0 0 1 1] >>", "0 g"};
  return spec;
}

// The four streams and the objects, compared exactly.
void ExpectSameList(DisplayList& a, DisplayList& b) {
  auto bytes = [](const auto& sequence) {
    return std::vector<typename std::decay_t<decltype(sequence)>::Iterator::value_type>(
        sequence.begin(), sequence.end());
  };
  EXPECT_EQ(bytes(a.Opcodes()), bytes(b.Opcodes()));
  EXPECT_EQ(bytes(a.OperandBytes()), bytes(b.OperandBytes()));
  EXPECT_EQ(bytes(a.Words()), bytes(b.Words()));
  EXPECT_EQ(a.Points().Count(), b.Points().Count());
  auto point = a.Points().begin();
  for (const PackedPathPoint& other : b.Points()) {
    EXPECT_EQ(std::memcmp(&*point, &other, sizeof other), 0);
    ++point;
  }
  EXPECT_EQ(a.Objects().Count(), b.Objects().Count());
  EXPECT_EQ(testing::ListText(a), testing::ListText(b));
}

TEST(RecordingResumptionTest, AQuietErrorAtEveryBlockLeavesTheListAsAnUninterruptedOne) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string content = MixedContent(12);
  for (size_t block : {7u, 64u, 1000u}) {
    RunInEngine(ctx, [&] {
      testing::PageSpec spec = MixedPage();
      spec.content = content;
      testing::ContentTestDocument document(ctx, spec);
      DisplayList whole(ctx, document.Scope());
      whole.RecordAll();
      ASSERT_FALSE(whole.StoredError().has_value());

      auto scope = MakeCounted<FailingScope>(ctx, document.Scope(), content, block);
      const FailingScope& failing = *scope;
      // The list opens the content at once; its first block fails on the first chunk.
      DisplayList resumed(ctx, scope);
      int quiet = 0;
      while (!resumed.IsComplete()) {
        const auto error = TryRun(ctx, [&] { resumed.RecordMore(); });
        if (!error) continue;
        ASSERT_TRUE(IsQuietError(*error));
        ++quiet;
      }
      const size_t blocks = (content.size() + block - 1) / block;
      EXPECT_EQ(quiet, static_cast<int>(blocks)) << block;
      EXPECT_EQ(failing.openings, static_cast<int>(blocks) + 1);
      EXPECT_FALSE(resumed.StoredError().has_value());
      ExpectSameList(whole, resumed);
    });
  }
}

// Running out of memory while recording is not stored: the list stays restartable, and
// once memory is back it completes as if nothing had happened.
TEST(RecordingResumptionTest, OutOfMemoryIsRolledBackUnstored) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  // Long enough for the list's streams to need several arena blocks.
  const std::string content = MixedContent(150);
  int failures = 0;
  // Every allocation that recording makes fails once in turn, until one run needs no more.
  bool failed = true;
  for (int64_t allowed = 0; failed; ++allowed) {
    failed = false;
    RunInEngine(ctx, [&] {
      testing::PageSpec spec = MixedPage();
      spec.content = content;
      testing::ContentTestDocument document(ctx, spec);
      DisplayList whole(ctx, document.Scope());
      whole.RecordAll();
      DisplayList list(ctx, document.Scope());
      engine.heap.FailAfter(allowed);
      const auto error = TryRun(ctx, [&] {
        while (!list.IsComplete()) list.RecordMore();
      });
      engine.heap.ClearFailures();
      if (error) {
        ASSERT_TRUE(error->IsRuntime(kOutOfMemory)) << error->code;
        ++failures;
        failed = true;
        EXPECT_FALSE(list.IsComplete());
        list.RecordAll();
      }
      EXPECT_FALSE(list.StoredError().has_value());
      ExpectSameList(whole, list);
    });
  }
  EXPECT_GT(failures, 8);
}

}  // namespace
}  // namespace scryva
