#include "viewer/pages/viewer_reflow_source.h"

#include <optional>

#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "viewer/document/viewer_document.h"

namespace scryva {

namespace {

// Failures that stop the asking task: the layout must not swallow them.
bool StopsTheTask(const ErrorRecord& error) {
  return error.IsRuntime(kOutOfMemory) || error.IsRuntime(kCancelled);
}

}  // namespace

ViewerReflowSource::ViewerReflowSource(ViewerDocument& document)
    : document_(document),
      pages_(*document.Pdf(), document.Caches()),
      caches_(document.Context(),
              ReflowSources{*document.Pdf(), pages_, document.Caches().reflow_analyses}) {}

ReflowedHeight ViewerReflowSource::GetReflowedHeight(const ReflowPlacement& placement,
                                                     bool build) {
  EngineContext& ctx = document_.Context();
  if (build) {
    ReflowedPageHandle page;
    const std::optional<ErrorRecord> error =
        TryRun(ctx, [&] { page = caches_.GetReflowLayout(placement); });
    if (error) {
      if (StopsTheTask(*error)) ThrowError(ctx, *error);
      // Data still to come: the height is not known yet.
      return {};
    }
    if (page->whole_page) return {ReflowedHeight::State::kNotReflowable, 0};
    return {ReflowedHeight::State::kKnown, page->height};
  }
  if (const std::optional<bool> whole = caches_.LookupWholePage(placement)) {
    if (*whole) return {ReflowedHeight::State::kNotReflowable, 0};
  }
  const Fixed height = caches_.LookupReflowedPageHeight(placement);
  if (height == kUnknownReflowHeight) return {};
  // Only a page shown unreflowed keeps no height.
  if (height == 0) return {ReflowedHeight::State::kNotReflowable, 0};
  return {ReflowedHeight::State::kKnown, height};
}

}  // namespace scryva
