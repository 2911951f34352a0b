// Gdi: objects, contexts and their handles.
#include <cassert>
#include <new>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_records.h"

namespace scryva::ui {
namespace {

// Objects and contexts are handles of two kinds, so one is never taken for the other.
template <typename T>
uint64_t Insert(std::vector<std::unique_ptr<T>>& slots, std::vector<uint32_t>& generations,
                HandleKind kind, std::unique_ptr<T> record) {
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) {
      slots[i] = std::move(record);
      return MakeSlotHandle(kind, 0, generations[i], static_cast<uint32_t>(i));
    }
  }
  if (slots.size() >= kMaxSlots) return 0;
  slots.push_back(std::move(record));
  generations.push_back(1);
  return MakeSlotHandle(kind, 0, 1, static_cast<uint32_t>(slots.size() - 1));
}

template <typename T>
T* FindSlot(const std::vector<std::unique_ptr<T>>& slots, const std::vector<uint32_t>& generations,
            HandleKind kind, uint64_t h) {
  if (!IsSlotHandleOf(h, kind, 0)) return nullptr;
  const uint32_t index = SlotHandleIndex(h);
  if (index >= slots.size() || !slots[index]) return nullptr;
  if (generations[index] != SlotHandleGeneration(h)) return nullptr;
  return slots[index].get();
}

template <typename T>
void Remove(std::vector<std::unique_ptr<T>>& slots, std::vector<uint32_t>& generations,
            uint64_t h) {
  const uint32_t index = SlotHandleIndex(h);
  slots[index].reset();
  generations[index] = (generations[index] + 1) & 0xFFFFFF;
  if (generations[index] == 0) generations[index] = 1;
}

}  // namespace

ColorRef GetSysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR:
      return Rgb(0xC8, 0xC8, 0xC8);
    case COLOR_BACKGROUND:
      return Rgb(0x3A, 0x6E, 0xA5);
    case COLOR_WINDOW:
      return Rgb(255, 255, 255);
    case COLOR_WINDOWFRAME:
      return Rgb(0, 0, 0);
    case COLOR_WINDOWTEXT:
      return Rgb(0, 0, 0);
    case COLOR_HIGHLIGHT:
      return Rgb(0x31, 0x6A, 0xC5);
    case COLOR_HIGHLIGHTTEXT:
      return Rgb(255, 255, 255);
    case COLOR_BTNFACE:
      return Rgb(0xD6, 0xD3, 0xCE);
    case COLOR_GRAYTEXT:
      return Rgb(0x80, 0x80, 0x80);
    default:
      return Rgb(0xC0, 0xC0, 0xC0);
  }
}

Gdi::Gdi(Dib& screen, platform::FontService* fonts, int32_t dpi)
    : screen_(&screen),
      thread_stack_(platform::CurrentThreadStackBounds()),
      fonts_(fonts),
      dpi_(dpi) {
  platform::LogFont system_font;
  system_font.height = -12 * dpi / 96;
  system_font.face = u"Tahoma";
  default_font_ = CreateFontIndirect(system_font);
  if (Object* o = FindObject(default_font_)) o->stock = true;
  BitmapInfo one{1, -1, 32, BI_RGB, {}};
  stock_bitmap_ = CreateDIBSection(one, nullptr);
  if (Object* o = FindObject(stock_bitmap_)) o->stock = true;
}

Gdi::~Gdi() = default;

Gdi::Object* Gdi::FindObject(Hgdi h) const {
  return FindSlot(objects_, object_generations_, HandleKind::kGdiObject, h.value);
}

Gdi::Context* Gdi::FindContext(Hdc h) const {
  // Every drawing call comes through here: none may run on an engine task's stack (the pixels
  // of a section are the only thing such a task touches, directly).
  [[maybe_unused]] const std::byte* here = platform::CurrentStackPosition();
  assert(!thread_stack_.IsKnown() || (here >= thread_stack_.low && here < thread_stack_.high));
  return FindSlot(contexts_, context_generations_, HandleKind::kDeviceContext, h.value);
}

size_t Gdi::LiveObjectCount() const {
  size_t n = 0;
  for (const auto& o : objects_) n += (o && !o->stock) ? 1 : 0;
  return n;
}

Hgdi Gdi::CreateSolidBrush(ColorRef color) {
  std::unique_ptr<Object> o(new (std::nothrow) Object);
  if (!o) return {};
  o->kind = GdiKind::kBrush;
  o->color = color & 0xFFFFFF;
  return Hgdi{Insert(objects_, object_generations_, HandleKind::kGdiObject, std::move(o))};
}

Hgdi Gdi::GetSysColorBrush(int index) {
  // One stock brush per colour index, made on first use.
  for (size_t i = 0; i < objects_.size(); ++i) {
    const Object* o = objects_[i].get();
    if (o && o->stock && o->kind == GdiKind::kBrush && o->sys_color == index) {
      return Hgdi{MakeSlotHandle(HandleKind::kGdiObject, 0, object_generations_[i],
                                  static_cast<uint32_t>(i))};
    }
  }
  Hgdi h = CreateSolidBrush(GetSysColor(index));
  if (Object* o = FindObject(h)) {
    o->stock = true;
    o->sys_color = index;
  }
  return h;
}

Hgdi Gdi::CreatePen(int width, ColorRef color) {
  std::unique_ptr<Object> o(new (std::nothrow) Object);
  if (!o) return {};
  o->kind = GdiKind::kPen;
  o->color = color & 0xFFFFFF;
  o->pen_width = width < 1 ? 1 : width;
  return Hgdi{Insert(objects_, object_generations_, HandleKind::kGdiObject, std::move(o))};
}

Hgdi Gdi::CreateFontIndirect(const platform::LogFont& logical) {
  std::unique_ptr<Object> o(new (std::nothrow) Object);
  if (!o) return {};
  o->kind = GdiKind::kFont;
  o->logical = logical;
  return Hgdi{Insert(objects_, object_generations_, HandleKind::kGdiObject, std::move(o))};
}

Hgdi Gdi::CreateDIBSection(const BitmapInfo& info, uint8_t** bits) {
  if (bits) *bits = nullptr;
  if (info.bit_count == 16) {
    // Only the 5-6-5 layout of the device's screen.
    if (info.compression != BI_BITFIELDS || info.masks[0] != 0xF800 || info.masks[1] != 0x07E0 ||
        info.masks[2] != 0x001F) {
      return {};
    }
  } else if ((info.bit_count != 24 && info.bit_count != 32) || info.compression != BI_RGB) {
    return {};
  }
  if (info.height == INT32_MIN) return {};
  const bool top_down = info.height < 0;
  const int32_t height = top_down ? -info.height : info.height;
  std::unique_ptr<Dib> dib = Dib::Create(info.bit_count, info.width, height, top_down);
  if (!dib) return {};
  std::unique_ptr<Object> o(new (std::nothrow) Object);
  if (!o) return {};
  o->kind = GdiKind::kBitmap;
  o->bitmap = std::move(dib);
  uint8_t* pixels = o->bitmap->Bits();
  Hgdi h{Insert(objects_, object_generations_, HandleKind::kGdiObject, std::move(o))};
  if (h && bits) *bits = pixels;
  return h;
}

bool Gdi::DeleteObject(Hgdi object) {
  Object* o = FindObject(object);
  if (!o || o->stock || o->selected > 0) return false;
  Remove(objects_, object_generations_, object.value);
  return true;
}

bool Gdi::GetFont(Hgdi font, platform::LogFont& out) const {
  const Object* o = FindObject(font);
  if (!o || o->kind != GdiKind::kFont) return false;
  out = o->logical;
  return true;
}

Dib* Gdi::BitmapPixels(Hgdi bitmap) const {
  const Object* o = FindObject(bitmap);
  return (o && o->kind == GdiKind::kBitmap) ? o->bitmap.get() : nullptr;
}

Hdc Gdi::CreateCompatibleDC(Hdc like) {
  if (like && !FindContext(like)) return {};
  std::unique_ptr<Context> dc(new (std::nothrow) Context);
  if (!dc) return {};
  dc->memory = true;
  dc->bitmap = stock_bitmap_;
  dc->font = default_font_;
  for (Hgdi h : {dc->bitmap, dc->font}) {
    if (Object* o = FindObject(h)) ++o->selected;
  }
  return Hdc{Insert(contexts_, context_generations_, HandleKind::kDeviceContext, std::move(dc))};
}

Hdc Gdi::CreateScreenDC(const Region& clip, Point origin) {
  std::unique_ptr<Context> dc(new (std::nothrow) Context);
  if (!dc) return {};
  dc->screen_clip = clip;
  dc->origin = origin;
  dc->font = default_font_;
  if (Object* o = FindObject(dc->font)) ++o->selected;
  return Hdc{Insert(contexts_, context_generations_, HandleKind::kDeviceContext, std::move(dc))};
}

bool Gdi::DeleteDC(Hdc hdc) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  for (Hgdi h : {dc->bitmap, dc->brush, dc->pen, dc->font}) {
    if (Object* o = FindObject(h)) --o->selected;
  }
  Remove(contexts_, context_generations_, hdc.value);
  return true;
}

Hgdi Gdi::SelectObject(Hdc hdc, Hgdi object) {
  Context* dc = FindContext(hdc);
  Object* o = FindObject(object);
  if (!dc || !o) return {};
  Hgdi* slot = &dc->brush;
  switch (o->kind) {
    case GdiKind::kBrush:
      break;
    case GdiKind::kPen:
      slot = &dc->pen;
      break;
    case GdiKind::kFont:
      slot = &dc->font;
      break;
    case GdiKind::kBitmap:
      // A bitmap belongs to one memory context at a time.
      if (!dc->memory || (o->selected > 0 && dc->bitmap != object)) return {};
      slot = &dc->bitmap;
      dc->narrowed.reset();
      break;
  }
  const Hgdi old = *slot;
  if (old == object) return old;
  if (Object* previous = FindObject(old)) --previous->selected;
  ++o->selected;
  *slot = object;
  return old;
}

bool Gdi::IntersectClipRect(Hdc hdc, const Rect& rect) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  Region clip = Clip(*dc);
  clip.IntersectWith(rect.Offset(dc->origin.x, dc->origin.y));
  dc->narrowed = clip;
  return true;
}

ColorRef Gdi::SetTextColor(Hdc hdc, ColorRef color) {
  Context* dc = FindContext(hdc);
  if (!dc) return 0xFFFFFFFF;
  const ColorRef old = dc->text_color;
  dc->text_color = color & 0xFFFFFF;
  return old;
}

ColorRef Gdi::SetBkColor(Hdc hdc, ColorRef color) {
  Context* dc = FindContext(hdc);
  if (!dc) return 0xFFFFFFFF;
  const ColorRef old = dc->back_color;
  dc->back_color = color & 0xFFFFFF;
  return old;
}

int Gdi::SetBkMode(Hdc hdc, int mode) {
  Context* dc = FindContext(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int old = dc->back_mode;
  dc->back_mode = mode;
  return old;
}

int Gdi::GetDeviceCaps(Hdc hdc, int index) const {
  const Context* dc = FindContext(hdc);
  if (!dc) return 0;
  switch (index) {
    case HORZRES:
      return screen_->Width();
    case VERTRES:
      return screen_->Height();
    case BITSPIXEL:
      return screen_->BitsPerPixel();
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dpi_;
    default:
      return 0;
  }
}

Dib* Gdi::Target(const Context& dc) const {
  if (!dc.memory) return screen_;
  return BitmapPixels(dc.bitmap);
}

Region Gdi::Clip(const Context& dc) const {
  if (dc.narrowed) return *dc.narrowed;
  if (dc.memory) {
    const Dib* dib = Target(dc);
    return dib ? Region(dib->Bounds()) : Region();
  }
  Region clip = dc.screen_clip;
  clip.IntersectWith(screen_->Bounds());
  return clip;
}

}  // namespace scryva::ui
