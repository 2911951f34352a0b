// Tiling patterns: not drawn yet.

#include "content/render/page_renderer.h"

namespace scryva {

PaintSource* PageRenderer::CreateTilingPaint(const IntRect&, bool, const PdfObject&) {
  return nullptr;
}

}  // namespace scryva
