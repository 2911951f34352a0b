#pragma once
// A document stand-in for function tests: objects given as text (streams with their data),
// references resolved over them, and stream data read where the dictionaries say it lies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/functions/calculator_function.h"
#include "content/functions/function_evaluator.h"
#include "content/functions/parse_function.h"
#include "pdf/io/data_source.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/memory_block.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_object.h"
#include "tests/pdf/objects/parse_text.h"

namespace scryva::testing {

// A stream object's text: the dictionary (without Length), the keyword and the data.
inline std::string StreamText(std::string_view dictionary, std::string_view data) {
  std::string text(dictionary);
  // The dictionary's closing ">>" gains the Length entry.
  text.insert(text.rfind(">>"), " /Length " + std::to_string(data.size()) + " ");
  return text + " stream\n" + std::string(data) + "\nendstream";
}

// Bytes in memory (a copy) handed out in fresh blocks of at most `block` bytes, so that
// readers meet block boundaries and freed blocks.
class SplitDataSource final : public DataSource {
 public:
  SplitDataSource(EngineContext& ctx, std::vector<uint8_t> bytes, size_t block)
      : ctx_(ctx), bytes_(std::move(bytes)), block_(block) {}
  BlockHandle GetBlock(uint64_t offset) override {
    const size_t start = offset < bytes_.size() ? static_cast<size_t>(offset) : bytes_.size();
    return MakeMemoryBlockCopy(ctx_, bytes_.data() + start, std::min(block_, bytes_.size() - start));
  }
  uint64_t Length() override { return bytes_.size(); }
  size_t MemorySize() const override { return sizeof(*this) + bytes_.size(); }

 private:
  EngineContext& ctx_;
  std::vector<uint8_t> bytes_;
  size_t block_;
};

// The objects' texts laid one after the other in one buffer, which is the document's
// stream source: every object is parsed at its offset there, so that stream dictionaries
// record where their data lies, as in a file.
class FunctionDocument final : public ObjectResolver {
 public:
  // Object `number`, given as text; every fetch parses it afresh.
  void Add(int32_t number, std::string text) { objects_[number] = std::move(text); }

  PdfObject FetchObject(EngineContext& ctx, const PdfReference& reference) override {
    auto it = objects_.find(reference.number);
    if (it == objects_.end()) return PdfObject(ctx, this);
    return Parse(ctx, it->second);
  }

  DataSourceHandle StreamSource() override {
    return MakeCounted<SplitDataSource>(*ctx_, *ctx_, Bytes(buffer_), block_size);
  }

  // An object of this document parsed from `text`.
  PdfObject Parse(EngineContext& ctx, const std::string& text) {
    ctx_ = &ctx;
    const auto offset = static_cast<int64_t>(buffer_.size());
    buffer_ += text + "\n";
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    DecodedStream stream(MakeCounted<SplitProvider>(ctx, ctx, Bytes(text), std::vector<size_t>{4096}));
    ParseObjectBody(*object, stream, offset);
    return PdfObject::FromLoaded(ctx, std::move(object), this);
  }

  // Parses `text` as a function at depth 0.
  PdfFunctionHandle ParseFunction(EngineContext& ctx, const std::string& text) {
    return scryva::ParseFunction(ctx, Parse(ctx, text), 0);
  }

  // The stream source hands out blocks of at most this many bytes.
  size_t block_size = 4096;

 private:
  EngineContext* ctx_ = nullptr;
  std::map<int32_t, std::string> objects_;
  std::string buffer_;
};

// 16.16 from a double, rounded to the nearest unit.
inline Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }
inline double ToDouble(Fixed v) { return v / 65536.0; }

// The value form on adjacent values.
inline std::vector<Fixed> EvaluateValues(EngineContext& ctx, const PdfFunctionHandle& function,
                                         const std::vector<Fixed>& in) {
  PdfFunctionEvaluator evaluator(ctx, function);
  std::vector<Fixed> out(function->OutputCount(), 0x5A5A5A5A);
  evaluator.Evaluate(in.data(), out.data());
  return out;
}

// The byte form on adjacent bytes.
inline std::vector<uint8_t> EvaluateSamples(EngineContext& ctx, const PdfFunctionHandle& function,
                                            const std::vector<uint8_t>& in) {
  PdfFunctionSampleEvaluator evaluator(ctx, function);
  std::vector<uint8_t> out(function->OutputCount(), 0xA5);
  evaluator.Evaluate(in.data(), out.data());
  return out;
}

// "a b a b ..." with `count` pairs.
inline std::string RepeatPair(const std::string& pair, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += pair + " ";
  return text;
}

// A calculator function of `program` with m inputs over the whole 16.16 range and n outputs over
// `range_pair`, compiled from blocks of the document's block size.
inline CountedHandle<CalculatorFunction> CompileProgram(EngineContext& ctx, FunctionDocument& document,
                                                        std::string_view program, int m, int n,
                                                        const std::string& range_pair = "-32768 32767") {
  const PdfObject domain = document.Parse(ctx, "[" + RepeatPair("-32768 32767.99999", m) + "]");
  const PdfObject range = document.Parse(ctx, "[" + RepeatPair(range_pair, n) + "]");
  PdfFunctionHandle function = CompileCalculatorFunction(
      ctx, domain, range,
      MakeCounted<SplitProvider>(ctx, ctx, Bytes(program), std::vector<size_t>{document.block_size}));
  return CountedHandle<CalculatorFunction>(ctx, static_cast<CalculatorFunction*>(function.Get()));
}

}  // namespace scryva::testing
