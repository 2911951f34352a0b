#include "fonts/pdf_font.h"

#include "fonts/font_cache.h"
#include "runtime/accounted_memory.h"

namespace scryva {

PdfFont::PdfFont(const PdfObject& dictionary) : dictionary_(dictionary) {}

PdfFont::~PdfFont() {
  if (code_map_owned_) DeleteAccounted(Context(), code_map_);
}

void PdfFont::InstallCodeMap(FontCodeMap* map) {
  FontCodeMap* old = code_map_;
  const bool old_owned = code_map_owned_;
  code_map_ = map;
  code_map_owned_ = map != nullptr;
  if (old_owned) DeleteAccounted(Context(), old);
}

void PdfFont::InstallMemberCodeMap(FontCodeMap* map) {
  InstallCodeMap(nullptr);
  code_map_ = map;
}

void PdfFont::GlyphBoxOffsets(const FixedMatrix& m, FixedPoint& top, FixedPoint& bottom) const {
  FixedMatrix linear = m;
  linear.tx = 0;
  linear.ty = 0;
  if (code_map_ != nullptr && code_map_->IsVertical()) {
    top = TransformPoint(linear, FixedPoint{kFixedOne / 2, 0});
    bottom = TransformPoint(linear, FixedPoint{-kFixedOne / 2, 0});
  } else {
    top = TransformPoint(linear, FixedPoint{0, ascent_});
    bottom = TransformPoint(linear, FixedPoint{0, descent_});
  }
}

size_t PdfFont::MemorySize() const {
  return sizeof(*this) + (code_map_owned_ ? code_map_->MemorySize() : 0);
}

void PdfFont::AttachCacheEntry(FontCache* cache, const RefKey& key) {
  cache_ = cache;
  cache_key_ = key;
}

OutlineFont::~OutlineFont() {
  if (program_ && !shared_program_) program_->SetCacheCostLink(nullptr);
}

FixedRect OutlineFont::BoundingBox() const {
  return program_ ? program_->BoundingBox() : FixedRect{};
}

size_t OutlineFont::MemorySize() const {
  size_t size = PdfFont::MemorySize() + (sizeof(*this) - sizeof(PdfFont));
  if (program_ && !shared_program_) size += program_->MemorySize();
  return size;
}

void OutlineFont::AttachCacheEntry(FontCache* cache, const RefKey& key) {
  PdfFont::AttachCacheEntry(cache, key);
  if (program_ && !shared_program_) program_->SetCacheCostLink(cache != nullptr ? this : nullptr);
}

void OutlineFont::InstallProgram(FontProgramHandle program, bool shared) {
  if (program_ && !shared_program_) program_->SetCacheCostLink(nullptr);
  program_ = std::move(program);
  shared_program_ = shared;
}

void OutlineFont::Recharge(size_t /*bytes*/) {
  if (Cache() != nullptr) Cache()->Recharge(CacheKey(), MemorySize());
}

}  // namespace scryva
