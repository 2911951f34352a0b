#pragma once
// What a capture of page text needs of the document: each page's recorded content and the
// document's caches. The viewer answers it from its page content cache and the document's
// caches; the developer tool and the tests record the pages themselves
// (RecordedTextPageSource).

#include <cstdint>

#include "content/consumer/content_consumer.h"

namespace scryva {

class Arena;
class CodeMapping;
class DisplayList;
class EngineContext;
class FontCache;
class PdfDocument;
class UnicodeMapCache;
struct DocumentColorContext;

class TextPageSource {
 public:
  virtual ~TextPageSource() = default;
  // The recorded content of page `page_index` (zero-based), valid until the next call.
  virtual DisplayList& LookupPageCache(int32_t page_index) = 0;
  virtual FontCache& Fonts() = 0;
  virtual UnicodeMapCache& UnicodeMaps() = 0;
  // The parameter of display lists: the document's colour spaces.
  virtual DocumentColorContext& ListParameter() = 0;
};

// One per capture over a document; consumers keep a pointer to it. Its initial graphics state
// has the identity base matrix, so a capture's device space is the page's default user space
// (y upwards), and an empty clip, since nothing is painted.
class TextPageContext {
 public:
  TextPageContext(EngineContext& ctx, PdfDocument& document, Arena& arena,
                  TextPageSource& source);
  TextPageContext(const TextPageContext&) = delete;
  TextPageContext& operator=(const TextPageContext&) = delete;

  EngineContext& Context() const { return ctx_; }
  PdfDocument& Document() const { return document_; }
  Arena& CaptureArena() const { return arena_; }
  TextPageSource& Source() const { return source_; }
  InitialGraphicsState& InitialState() { return initial_; }

 private:
  EngineContext& ctx_;
  PdfDocument& document_;
  Arena& arena_;
  TextPageSource& source_;
  InitialGraphicsState initial_;
};

}  // namespace scryva
