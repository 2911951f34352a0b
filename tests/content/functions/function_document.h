#pragma once
// A document stand-in for function tests: objects given as text (streams with their data),
// references resolved over them, and stream data opened from the text after "stream".

#include <gtest/gtest.h>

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
#include "pdf/io/stream_opener.h"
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

class FunctionDocument final : public ObjectResolver, public StreamOpener {
 public:
  // Object `number`, given as text.
  void Add(int32_t number, std::string text) { objects_[number] = std::move(text); }

  PdfObject FetchObject(EngineContext& ctx, const PdfReference& reference) override {
    auto it = objects_.find(reference.number);
    if (it == objects_.end()) return PdfObject(ctx, this);
    return Parse(ctx, it->second);
  }

  // An object of this document parsed from `text`.
  PdfObject Parse(EngineContext& ctx, const std::string& text) {
    CountedHandle<LoadedObject> object = ParseText(ctx, text);
    texts_[object.Get()] = text;
    return PdfObject::FromLoaded(ctx, std::move(object), this);
  }

  // The data after "stream", Length bytes, in blocks of `block_size` bytes.
  ProviderHandle OpenStreamData(const PdfObject& stream, bool /*abbreviations*/) override {
    ++opened;
    EngineContext& ctx = stream.Context();
    const std::string& text = texts_.at(stream.Block());
    const auto start = static_cast<size_t>(stream.Value().payload.container->stream_position);
    const auto length = static_cast<size_t>(stream.GetInt("Length"));
    std::vector<uint8_t> bytes(text.begin() + static_cast<ptrdiff_t>(start),
                               text.begin() + static_cast<ptrdiff_t>(std::min(start + length, text.size())));
    return MakeCounted<SplitProvider>(ctx, ctx, std::move(bytes), std::vector<size_t>{block_size});
  }

  // Parses `text` as a function at depth 0.
  PdfFunctionHandle ParseFunction(EngineContext& ctx, const std::string& text) {
    return scryva::ParseFunction(ctx, Parse(ctx, text), 0, *this);
  }

  size_t block_size = 4096;
  int opened = 0;

 private:
  std::map<int32_t, std::string> objects_;
  std::map<const LoadedObject*, std::string> texts_;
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
