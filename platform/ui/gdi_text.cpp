// Gdi: text measured and drawn with the font service.
#include <algorithm>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_records.h"

namespace scryva::ui {

std::shared_ptr<platform::Font> Gdi::FontOf(const Context& dc) {
  Object* o = FindObject(dc.font);
  if (!o || o->kind != GdiKind::kFont || !fonts_) return nullptr;
  if (!o->font) o->font = fonts_->Open(o->logical);
  return o->font;
}

void Gdi::BlendCoverage(Dib& dib, const Region& clip, int32_t x, int32_t y,
                        const platform::GlyphCoverage& coverage, ColorRef color) {
  const Rect box = RectFromSize(int64_t{x} + coverage.left, int64_t{y} - coverage.top,
                                coverage.width, coverage.height);
  for (const Rect& c : clip.Rects()) {
    const Rect r = Intersect(Intersect(box, c), dib.Bounds());
    for (int32_t py = r.top; py < r.bottom; ++py) {
      const uint8_t* alpha = coverage.alpha.data() + static_cast<size_t>(py - box.top) *
                                                         static_cast<size_t>(coverage.width);
      for (int32_t px = r.left; px < r.right; ++px) {
        const unsigned a = alpha[px - box.left];
        if (a == 0) continue;
        if (a == 255) {
          dib.SetPixel(px, py, color);
          continue;
        }
        const ColorRef under = dib.GetPixel(px, py);
        const auto mix = [a](unsigned fg, unsigned bg) {
          return static_cast<uint8_t>((fg * a + bg * (255 - a) + 127) / 255);
        };
        dib.SetPixel(px, py,
                     Rgb(mix(RedOf(color), RedOf(under)), mix(GreenOf(color), GreenOf(under)),
                         mix(BlueOf(color), BlueOf(under))));
      }
    }
  }
}

bool Gdi::ExtTextOut(Hdc hdc, int32_t x, int32_t y, uint32_t options, const Rect* rect,
                     std::u16string_view text) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  Dib* dib = Target(*dc);
  if (!dib) return false;
  Region clip = Clip(*dc);
  if (rect && (options & ETO_OPAQUE) != 0) {
    const Rect device = rect->Offset(dc->origin.x, dc->origin.y);
    for (const Rect& c : clip.Rects()) {
      const Rect r = Intersect(Intersect(device, c), dib->Bounds());
      for (int32_t py = r.top; py < r.bottom; ++py) {
        for (int32_t px = r.left; px < r.right; ++px) dib->SetPixel(px, py, dc->back_color);
      }
    }
  }
  if (rect && (options & ETO_CLIPPED) != 0)
    clip.IntersectWith(rect->Offset(dc->origin.x, dc->origin.y));
  std::shared_ptr<platform::Font> font = FontOf(*dc);
  if (!font || text.empty()) return true;
  int32_t width = 0;
  const std::vector<platform::PlacedGlyph> glyphs = font->Layout(text, width);
  const platform::FontMetrics& metrics = font->Metrics();
  const int64_t left = int64_t{x} + dc->origin.x, top = int64_t{y} + dc->origin.y;
  if (dc->back_mode == OPAQUE && (options & ETO_OPAQUE) == 0) {
    const Rect cell = RectFromSize(left, top, width, metrics.height);
    for (const Rect& c : clip.Rects()) {
      const Rect r = Intersect(Intersect(cell, c), dib->Bounds());
      for (int32_t py = r.top; py < r.bottom; ++py) {
        for (int32_t px = r.left; px < r.right; ++px) dib->SetPixel(px, py, dc->back_color);
      }
    }
  }
  const int64_t baseline = top + metrics.ascent;
  for (const platform::PlacedGlyph& g : glyphs) {
    const platform::GlyphCoverage& coverage = font->Coverage(g);
    if (coverage.width <= 0 || coverage.height <= 0) continue;
    const int64_t gx = left + g.x, gy = baseline + g.y;
    if (gx < INT32_MIN / 2 || gx > INT32_MAX / 2 || gy < INT32_MIN / 2 || gy > INT32_MAX / 2)
      continue;
    BlendCoverage(*dib, clip, static_cast<int32_t>(gx), static_cast<int32_t>(gy), coverage,
                  dc->text_color);
  }
  return true;
}

bool Gdi::GetTextExtentPoint(Hdc hdc, std::u16string_view text, Size& out) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  std::shared_ptr<platform::Font> font = FontOf(*dc);
  out = {};
  if (!font) return true;
  int32_t width = 0;
  font->Layout(text, width);
  out = {width, font->Metrics().height};
  return true;
}

bool Gdi::GetTextMetrics(Hdc hdc, TextMetrics& out) {
  Context* dc = FindContext(hdc);
  if (!dc) return false;
  std::shared_ptr<platform::Font> font = FontOf(*dc);
  out = {};
  if (!font) return true;
  const platform::FontMetrics& m = font->Metrics();
  out = {m.height, m.ascent, m.descent, m.internal_leading, m.average_width, m.max_width};
  return true;
}

namespace {

// Characters written without spaces between words: a line may end before or after them.
bool IsWideUnit(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Closing marks that never begin a line.
bool ClosesLine(char16_t c) {
  return c == 0x3001 || c == 0x3002 || c == 0x300D || c == 0x300F || c == 0xFF01 ||
         c == 0xFF09 || c == 0xFF0C || c == 0xFF0E || c == 0xFF1F;
}

// The last place before `before` where the line may end (0 for none): a space, which the
// break drops (`space`), or beside a wide character, never inside a surrogate pair.
size_t PreviousLineBreak(std::u16string_view line, size_t before, bool& space) {
  for (size_t cut = std::min(before, line.size()); cut-- > 1;) {
    const char16_t here = line[cut];
    if (here == u' ') {
      space = true;
      return cut;
    }
    if ((here >= 0xDC00 && here <= 0xDFFF) || ClosesLine(here)) continue;
    if (IsWideUnit(here) || IsWideUnit(line[cut - 1])) {
      space = false;
      return cut;
    }
  }
  return 0;
}

// The most units of `line` whose width stays within `limit`: at least its first character,
// and never half of a surrogate pair. Only a word that has no break opportunity within the
// limit comes here, so the scan stays short.
template <class Measure>
size_t LongestFittingPrefix(std::u16string_view line, int32_t limit, const Measure& measure) {
  const auto next = [&](size_t at) {
    const size_t after = at + 1;
    return after < line.size() && line[after] >= 0xDC00 && line[after] <= 0xDFFF ? after + 1
                                                                                   : after;
  };
  size_t fits = std::min(next(0), line.size());
  while (fits < line.size()) {
    const size_t longer = std::min(next(fits), line.size());
    if (measure(line.substr(0, longer)) > limit) break;
    fits = longer;
  }
  return fits;
}

}  // namespace

int Gdi::DrawText(Hdc hdc, std::u16string_view text, Rect& rect, uint32_t format) {
  Context* dc = FindContext(hdc);
  if (!dc) return 0;
  std::shared_ptr<platform::Font> font = FontOf(*dc);
  const int32_t line_height = font ? font->Metrics().height : 0;
  const auto measure = [&](std::u16string_view s) {
    int32_t w = 0;
    if (font) font->Layout(s, w);
    return w;
  };
  // Break into lines: at line feeds, and unless single-line, before a word that would pass
  // the right edge. Text without spaces (Chinese, Japanese) may break beside any of its
  // characters.
  std::vector<std::u16string_view> lines;
  const int32_t limit = rect.Width();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos || (format & DT_SINGLELINE) != 0) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    if ((format & DT_SINGLELINE) == 0) {
      // An emptied line is done even where the rectangle has no width to hold it.
      while (!line.empty() && measure(line) > limit) {
        size_t cut = line.size();
        bool space = false;
        while ((cut = PreviousLineBreak(line, cut, space)) != 0 &&
               measure(line.substr(0, cut)) > limit) {
        }
        if (cut == 0) {
          if ((format & DT_EDITCONTROL) == 0) break;
          // The word breaks between its characters, and the rest of the text still wraps.
          cut = LongestFittingPrefix(line, limit, measure);
          space = false;
        }
        lines.push_back(line.substr(0, cut));
        line = line.substr(cut + (space ? 1 : 0));
      }
    }
    lines.push_back(line);
    if (end >= text.size()) break;
    start = end + 1;
  }
  const int32_t total = static_cast<int32_t>(std::min<size_t>(lines.size(), 1 << 20)) * line_height;
  if ((format & DT_CALCRECT) != 0) {
    int32_t widest = 0;
    for (std::u16string_view line : lines) widest = std::max(widest, measure(line));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + total;
    return total;
  }
  int32_t y = rect.top;
  if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0)
    y = rect.top + (rect.Height() - line_height) / 2;
  if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0) y = rect.bottom - line_height;
  for (std::u16string_view line : lines) {
    const int32_t w = measure(line);
    int32_t x = rect.left;
    if ((format & DT_CENTER) != 0) x = rect.left + (rect.Width() - w) / 2;
    if ((format & DT_RIGHT) != 0) x = rect.right - w;
    ExtTextOut(hdc, x, y, ETO_CLIPPED, &rect, line);
    y += line_height;
  }
  return total;
}

}  // namespace scryva::ui
