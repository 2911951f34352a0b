#pragma once
// Reading a path again from the content, for paths that a display list recorded by their
// position only.

#include <cstdint>

#include "raster/packed_path.h"
#include "content/operators/content_operator_sink.h"
#include "pdf/io/block_provider.h"
#include "pdf/objects/content_scope.h"
#include "runtime/accounted_memory.h"

namespace scryva {

// A sink that keeps only path construction, appending packed points to its target exactly
// as the recorder stores them, and stops at the first path-painting operator. It checks no
// states and keeps no box. An inline image between a path's operands and its painting
// operator is runtime code 5 (the recorder accepts one in any state; re-reading past its
// data is not supported).
class PathCollector final : public ContentOperatorSink {
 public:
  // Reads `provider` from its start.
  PathCollector(EngineContext& ctx, ProviderHandle provider);

  // The position of the input in the content's decoded bytes.
  uint64_t Position() const;
  // Moves the input forward to `position` (not before it), then scans into `target` until
  // a painting operator or the end of the data.
  void ScanFrom(uint64_t position, PackedPath& target);

  bool MoveTo(Fixed x, Fixed y) override;
  bool LineTo(Fixed x, Fixed y) override;
  bool CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) override;
  bool CurveToV(Fixed x2, Fixed y2, Fixed x3, Fixed y3) override;
  bool CurveToY(Fixed x1, Fixed y1, Fixed x3, Fixed y3) override;
  bool ClosePath() override;
  bool AppendRectangle(Fixed x, Fixed y, Fixed width, Fixed height) override;
  bool InlineImage(const PdfValue& dictionary, InputStream& stream) override;
  bool PaintPath(bool stroke, int32_t fill_rule) override;

 private:
  void Append(Fixed x, Fixed y, PathPointKind kind);

  PackedPath* target_ = nullptr;
};

// The re-reader of one replay: one collector that moves forward through the content as the
// replay visits by-position paths in content order. A path that lies behind the collector
// (the same range replayed twice) is read after reopening the content, never left empty.
class PathRereader {
 public:
  explicit PathRereader(ContentScopeHandle scope) : scope_(std::move(scope)) {}

  // Appends the points of the path whose operands begin at `position` to `target`.
  void RereadPath(EngineContext& ctx, uint64_t position, PackedPath& target);
  // How often the content was opened (for the tests of forward re-reading).
  int Openings() const { return openings_; }

 private:
  ContentScopeHandle scope_;
  AccountedPtr<PathCollector> collector_;
  int openings_ = 0;
};

}  // namespace scryva
