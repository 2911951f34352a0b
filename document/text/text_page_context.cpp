#include "document/text/text_page_context.h"

namespace scryva {

TextPageContext::TextPageContext(EngineContext& ctx, PdfDocument& document, Arena& arena,
                                 TextPageSource& source)
    : ctx_(ctx),
      document_(document),
      arena_(arena),
      source_(source),
      initial_(ctx, kIdentityMatrix, IntRect{0, 0, 0, 0}, &source.ListParameter()) {}

}  // namespace scryva
