#pragma once
// Symbol dictionaries: the symbol bitmaps that text regions (and later dictionaries) use,
// coded by height class, each symbol generic-coded, refined from another or aggregated from
// several, and the choice of the symbols the dictionary exports.

#include "pdf/filters/jbig2/jbig2_bitmap_list.h"
#include "pdf/filters/jbig2/jbig2_segment.h"

namespace scryva {

class Jbig2ContextStore;
class Jbig2Decoder;
class Jbig2Heap;

// What a symbol dictionary leaves with its segment.
class Jbig2SymbolDictionary : public Jbig2SegmentResult {
 public:
  Jbig2SymbolDictionary(Jbig2Heap& heap, uint64_t capacity) : exported(heap, capacity), heap_(heap) {}
  ~Jbig2SymbolDictionary() override;

  Jbig2BitmapList exported;
  // With the retain flag, the bitmap coding contexts as the dictionary's decoding left them, for
  // a later dictionary that goes on from them (the refinement contexts only with refinement
  // or aggregate coding).
  Jbig2ContextStore* generic_contexts = nullptr;
  Jbig2ContextStore* refinement_contexts = nullptr;

 private:
  Jbig2Heap& heap_;
};

// The symbol dictionary segment (type 0).
void Jbig2DecodeSymbolDict(Jbig2Decoder& decoder, Jbig2Segment& segment);

// The exported symbols of a referred-to segment, or null when it is not a decoded symbol
// dictionary.
const Jbig2BitmapList* Jbig2SegmentSymbols(const Jbig2Segment& segment);

}  // namespace scryva
