#pragma once

// The corpus tests of the optimised flavour read every file; the sanitized flavour, whose runs
// cost several times more, reads a fixed sample spread over the corpus: every
// SCRYVA_CORPUS_EVERY-th candidate of a test, in manifest order. The build sets the step per
// flavour, as it does for the corpus sweeps.

#include "scryva_build_paths.h"

namespace scryva::testing {

inline constexpr int kCorpusEvery = SCRYVA_CORPUS_EVERY > 0 ? SCRYVA_CORPUS_EVERY : 1;

// Counts a test's candidate files; Take() answers whether the next one is in the sample.
class CorpusSample {
 public:
  bool Take() { return index_++ % kCorpusEvery == 0; }

 private:
  int index_ = 0;
};

}  // namespace scryva::testing
