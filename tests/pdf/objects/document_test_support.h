#pragma once
// Running document operations in a test: the answer as text, or "error N".

#include <functional>
#include <string>

#include "pdf/objects/pdf_document.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/test_engine.h"

namespace scryva::testing {

// `fn` run in a try frame: its answer, or "error N" for a runtime error with code N.
inline std::string Outcome(EngineContext& ctx, const std::function<std::string()>& fn) {
  std::string answer;
  const auto error = CaptureError(ctx, [&] { answer = fn(); });
  if (error) return "error " + std::to_string(error->code);
  return answer;
}

// Opens `bytes` and answers `fn(document)`, or "error N" for the first runtime error.
inline std::string WithDocument(EngineContext& ctx, const std::string& bytes,
                                const std::function<std::string(PdfDocument&)>& fn) {
  return Outcome(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenBytes(ctx, bytes);
    return fn(*document);
  });
}

// The object numbered `number` (generation 0) described exactly.
inline std::string DescribeObject(PdfDocument& document, int32_t number, int32_t generation = 0) {
  return DescribeValue(document.GetObject(PdfReference{number, generation}).Value());
}

}  // namespace scryva::testing
