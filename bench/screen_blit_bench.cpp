// The window system's copies of page bitmaps to the screen: a full-screen BitBlt, a FillRect
// and a 1:1 StretchBlt per pixel format, beside memcpy of the same bytes as the reference.

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_timer.h"
#include "platform/ui/dib.h"
#include "platform/ui/gdi.h"

int main() {
  using namespace scryva;
  using namespace scryva::ui;
  constexpr int32_t kWidth = 480, kHeight = 640;
  constexpr int kRepeats = 30;
  for (const int bits : {16, 24, 32}) {
    std::unique_ptr<Dib> screen = Dib::Create(bits, kWidth, kHeight, true);
    Gdi gdi(*screen, nullptr, 96);
    BitmapInfo info{kWidth, -kHeight, bits, bits == 16 ? BI_BITFIELDS : BI_RGB, {}};
    if (bits == 16) {
      info.masks[0] = 0xF800;
      info.masks[1] = 0x07E0;
      info.masks[2] = 0x001F;
    }
    const Hgdi page = gdi.CreateDIBSection(info, nullptr);
    const Hdc memory = gdi.CreateCompatibleDC({});
    gdi.SelectObject(memory, page);
    const Hdc window = gdi.CreateScreenDC(Region(screen->Bounds()), {0, 0});
    const Hgdi brush = gdi.CreateSolidBrush(Rgb(200, 100, 50));
    Dib* source = gdi.BitmapPixels(page);
    std::vector<uint8_t> copy(screen->ByteSize());

    const double reference = bench::BestSeconds(kRepeats, [&] {
      std::memcpy(copy.data(), source->Bits(), copy.size());
      bench::KeepAlive(copy.data());
    });
    const double blit = bench::BestSeconds(kRepeats, [&] {
      gdi.BitBlt(window, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
      bench::KeepAlive(screen->Bits());
    });
    const double fill = bench::BestSeconds(kRepeats, [&] {
      gdi.FillRect(window, screen->Bounds(), brush);
      bench::KeepAlive(screen->Bits());
    });
    const double stretch = bench::BestSeconds(kRepeats, [&] {
      gdi.StretchBlt(window, 0, 0, kWidth, kHeight, memory, 0, 0, kWidth, kHeight, SRCCOPY);
      bench::KeepAlive(screen->Bits());
    });
    const double pixels = double{kWidth} * kHeight;
    std::printf("%d bits per pixel, %d x %d (best of %d)\n", bits, kWidth, kHeight, kRepeats);
    bench::PrintRate("memcpy of the frame (reference), pixels", pixels, reference);
    bench::PrintRate("BitBlt to the screen, pixels", pixels, blit);
    bench::PrintRate("FillRect of the screen, pixels", pixels, fill);
    bench::PrintRate("StretchBlt 1:1, pixels", pixels, stretch);
    bench::PrintRatio("BitBlt time / memcpy time", blit, reference);
  }
  return 0;
}
