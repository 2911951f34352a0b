// Fuzzes drawing: any surface format and size, any rectangles, copies, stretches, scrolls and
// lines, all of which must stay inside the surfaces' pixels.

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ui/dib.h"
#include "platform/ui/gdi.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  int32_t Int(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < (bits + 7) / 8; ++i) {
      v = v << 8 | (size ? *data : 0);
      if (size) {
        ++data;
        --size;
      }
    }
    // Mostly small numbers, sometimes huge or negative ones.
    return bits >= 32 ? static_cast<int32_t>(v) : static_cast<int32_t>(v) - (1 << (bits - 1)) / 4;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva::ui;
  Reader in{data, size};
  static constexpr int kBits[3] = {16, 24, 32};
  std::unique_ptr<Dib> screen = Dib::Create(kBits[(in.Int(8) & 0xFF) % 3], 64, 48, true);
  Gdi gdi(*screen, nullptr, 96);
  Hdc dcs[3];
  for (Hdc& dc : dcs) {
    const int bits = kBits[(in.Int(8) & 0xFF) % 3];
    BitmapInfo info{1 + (in.Int(8) & 0x3F),
                    in.Int(8) % 40,
                    bits,
                    bits == 16 ? BI_BITFIELDS : BI_RGB,
                    {0xF800, 0x07E0, 0x001F}};
    if (bits != 16) std::memset(info.masks, 0, sizeof info.masks);
    dc = gdi.CreateCompatibleDC({});
    gdi.SelectObject(dc, gdi.CreateDIBSection(info, nullptr));
  }
  const Hdc screen_dc = gdi.CreateScreenDC(Region(Rect{in.Int(8), in.Int(8), in.Int(8), in.Int(8)}),
                                           {in.Int(8), in.Int(8)});
  const Hgdi brush = gdi.CreateSolidBrush(static_cast<ColorRef>(in.Int(32)));
  const Hgdi pen = gdi.CreatePen(in.Int(8) & 7, static_cast<ColorRef>(in.Int(32)));
  while (in.size > 0) {
    const int op = in.Int(8) & 0xFF;
    const Hdc a = (op & 0x30) == 0x30 ? screen_dc : dcs[(op >> 4) % 3];
    const Hdc b = dcs[(op >> 6) % 3];
    const int bits = (op & 0x80) ? 32 : 12;
    const Rect r{in.Int(bits), in.Int(bits), in.Int(bits), in.Int(bits)};
    switch (op % 8) {
      case 0:
        gdi.FillRect(a, r, brush);
        break;
      case 1:
        gdi.BitBlt(a, r.left, r.top, r.right, r.bottom, b, in.Int(bits), in.Int(bits), SRCCOPY);
        break;
      case 2:
        gdi.StretchBlt(a, r.left, r.top, r.right, r.bottom, b, in.Int(bits), in.Int(bits),
                       in.Int(bits), in.Int(bits), (op & 0x40) ? SRCINVERT : SRCCOPY);
        break;
      case 3: {
        Rect update;
        gdi.ScrollDC(a, in.Int(bits), in.Int(bits), (op & 0x40) ? &r : nullptr, nullptr, &update);
        break;
      }
      case 4:
        gdi.SelectObject(a, pen);
        gdi.MoveTo(a, r.left, r.top);
        gdi.LineTo(a, r.right, r.bottom);
        break;
      case 5:
        gdi.IntersectClipRect(a, r);
        break;
      case 6:
        gdi.PatBlt(a, r, DSTINVERT);
        break;
      default:
        gdi.SetPixel(a, r.left, r.top, static_cast<ColorRef>(r.right));
        break;
    }
  }
  return 0;
}
