#pragma once
// Timing work on a document opened afresh for every run: a new engine context and document
// each time, so the object cache starts cold (the system's file cache stays warm).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_timer.h"
#include "pdf/io/file_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/try_frame.h"

namespace scryva::bench {

struct DocumentWorkFigure {
  double seconds = -1;  // -1: the work raised an error
  uint64_t peak = 0;    // the engine accountant's peak of heap bytes in use
};

// Best of `repeats` runs of `work` on a fresh context and document, under the default limits
// or a host budget of `budget` bytes.
inline DocumentWorkFigure TimeDocumentWork(const std::string& path, int repeats, uint64_t budget,
                                           const std::function<void(PdfDocument&)>& work) {
  platform::SystemServices services;
  bool failed = false;
  DocumentWorkFigure figure;
  const double seconds = BestSeconds(repeats, [&] {
    std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
    if (budget != 0) ctx->Accountant().SetLimits(LimitsForHostBudget(budget));
    const auto error = TryRun(*ctx, [&] {
      DataSourceHandle source = MakeCounted<FileDataSource>(
          *ctx, *ctx, std::u16string(path.begin(), path.end()));
      PdfDocument document(*ctx, std::move(source));
      work(document);
    });
    if (error) failed = true;
    figure.peak = std::max(figure.peak, ctx->Accountant().Peak());
  });
  if (!failed) figure.seconds = seconds;
  return figure;
}

}  // namespace scryva::bench
