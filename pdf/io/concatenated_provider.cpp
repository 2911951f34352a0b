#include "pdf/io/concatenated_provider.h"

namespace scryva {
namespace {

// The one byte between two streams; static data outlives every block that views it.
constexpr uint8_t kSeparator[1] = {' '};

}  // namespace

ConcatenatedProvider::ConcatenatedProvider(EngineContext& ctx, StreamOpener& opener,
                                           bool separator)
    : ctx_(ctx), opener_(opener), entries_(ctx), current_(0), separator_(separator) {}

void ConcatenatedProvider::AddStream(const PdfObject& stream, bool abbreviations) {
  const bool none_current = current_ == entries_.Size();
  entries_.EmplaceBack(Entry{stream, abbreviations});
  if (none_current) current_ = entries_.Size();
}

void ConcatenatedProvider::OpenCurrent() {
  const Entry& entry = entries_[current_];
  current_ended_ = false;
  provider_ = opener_.OpenStreamData(entry.stream, entry.abbreviations);
}

BlockHandle ConcatenatedProvider::NextBlock() {
  if (entries_.IsEmpty()) return MakeEmptyBlock(ctx_);
  if (current_ == entries_.Size()) {
    current_ = 0;
    separator_due_ = true;
    OpenCurrent();
  }
  for (;;) {
    if (!current_ended_ && !provider_->IsAtEnd()) {
      BlockHandle block = provider_->NextBlock();
      if (block->Length() != 0) return block;
    }
    // A provider may learn of its end only when asked for the next block: either way the
    // current stream is over.
    current_ended_ = true;
    if (current_ + 1 == entries_.Size()) return MakeEmptyBlock(ctx_);
    if (separator_ && separator_due_) {
      separator_due_ = false;
      return MakeViewBlock(ctx_, kSeparator, 1);
    }
    separator_due_ = true;
    provider_.Release();
    ++current_;
    OpenCurrent();
  }
}

void ConcatenatedProvider::Rewind() {
  provider_.Release();
  current_ = entries_.Size();
  separator_due_ = true;
  current_ended_ = false;
}

bool ConcatenatedProvider::IsAtEnd() const {
  if (entries_.IsEmpty()) return true;
  return current_ + 1 == entries_.Size() && provider_ &&
         (current_ended_ || provider_->IsAtEnd());
}

size_t ConcatenatedProvider::MemorySize() const {
  size_t size = sizeof(*this) + entries_.Capacity() * sizeof(Entry);
  if (provider_) size += provider_->MemorySize();
  for (const Entry& entry : entries_) {
    // An object only this list keeps loaded is charged here.
    if (entry.stream.Block() != nullptr && entry.stream.Block()->ReferenceCount() == 1) {
      size += entry.stream.Block()->MemorySize();
    }
  }
  return size;
}

}  // namespace scryva
