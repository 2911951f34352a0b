// A sheet of what the window system draws: overlapping windows with borders and scroll bars,
// a stretched bitmap and text in six scripts, on an RGB565 screen and on a 32-bit screen at
// 192 dpi. The PNGs go to the build tree's screens/ folder for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/png_writer.h"
#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

struct SheetWindow {
  ColorRef background = 0;
  std::vector<std::u16string> lines;
  Hdc picture;  // stretched over the lower part when set
  int32_t picture_size = 0;
};

intptr_t SheetProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* sheet = static_cast<SheetWindow*>(ws.GetUserData(hwnd));
  if (msg.id != WM_PAINT || !sheet) return ws.DefWindowProc(hwnd, msg);
  Gdi& gdi = ws.Graphics();
  PaintStruct ps;
  const Hdc dc = ws.BeginPaint(hwnd, ps);
  Rect client;
  ws.GetClientRect(hwnd, client);
  const Hgdi brush = gdi.CreateSolidBrush(sheet->background);
  gdi.FillRect(dc, client, brush);
  gdi.DeleteObject(brush);
  const int32_t scale = gdi.GetDeviceCaps(dc, LOGPIXELSY) / 96;
  platform::LogFont logical{-11 * scale, 400, false, 0x20, u"Tahoma"};
  const Hgdi font = gdi.CreateFontIndirect(logical);
  const Hgdi old = gdi.SelectObject(dc, font);
  gdi.SetBkMode(dc, TRANSPARENT);
  TextMetrics tm;
  gdi.GetTextMetrics(dc, tm);
  int32_t y = 3 * scale;
  for (const std::u16string& line : sheet->lines) {
    gdi.ExtTextOut(dc, 4 * scale, y, 0, nullptr, line);
    y += tm.height;
  }
  if (sheet->picture) {
    const int32_t top = y + 2 * scale;
    gdi.StretchBlt(dc, 4 * scale, top, client.Width() - 8 * scale, client.bottom - top - 4 * scale,
                   sheet->picture, 0, 0, sheet->picture_size, sheet->picture_size, SRCCOPY);
  }
  gdi.SelectObject(dc, old);
  gdi.DeleteObject(font);
  ws.EndPaint(hwnd, ps);
  return 0;
}

struct SheetCase {
  int bits;
  int dpi;
  const char* name;
};

class ScreenSheetTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(ScreenSheetTest, OverlappingWindowsAStretchAndSixScripts) {
  platform::FontService fonts;
  if (!fonts.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  const SheetCase& c = GetParam();
  const int32_t s = c.dpi / 96;
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240 * s, 320 * s, c.dpi, c.bits}, 1, &fonts);
  WindowSystem& ws = device.System();
  Gdi& gdi = ws.Graphics();
  WindowClass cls;
  cls.name = u"Sheet";
  cls.proc = SheetProc;
  ASSERT_TRUE(ws.RegisterClass(cls));

  // A 4 x 4 checker to stretch.
  BitmapInfo info{4, -4, c.bits, c.bits == 16 ? BI_BITFIELDS : BI_RGB, {0xF800, 0x07E0, 0x001F}};
  if (c.bits != 16) info.masks[0] = info.masks[1] = info.masks[2] = 0;
  const Hgdi checker = gdi.CreateDIBSection(info, nullptr);
  Dib* pixels = gdi.BitmapPixels(checker);
  ASSERT_NE(pixels, nullptr);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x)
      pixels->SetPixel(x, y, ((x + y) % 2) ? Rgb(0x20, 0x40, 0xC0) : Rgb(0xF0, 0xC0, 0x20));
  }
  const Hdc picture = gdi.CreateCompatibleDC({});
  gdi.SelectObject(picture, checker);

  SheetWindow back{
      Rgb(0xFF, 0xFF, 0xFF),
      {u"Orvex Scryva \u2014 Latin", u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac Greek",
       u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439 Cyrillic",
       u"\u0627\u0644\u0639\u0631\u0628\u064a\u0629 Arabic", u"\u4e2d\u6587 \u65e5\u672c\u8a9e CJK",
       u"\ud55c\uad6d\uc5b4 Hangul"},
      {},
      0};
  SheetWindow middle{Rgb(0xE0, 0xF0, 0xFF), {u"Stretch 4 \u00d7 4"}, picture, 4};
  SheetWindow front{Rgb(0xFF, 0xF0, 0xC0), {u"In front"}, {}, 0};
  const Hwnd w1 = ws.CreateWindow(u"Sheet", nullptr, WS_VISIBLE | WS_BORDER,
                                  {4 * s, 4 * s, 232 * s, 150 * s}, {});
  ws.SetUserData(w1, &back);
  const Hwnd w2 = ws.CreateWindow(u"Sheet", nullptr, WS_VISIBLE | WS_BORDER | WS_VSCROLL,
                                  {20 * s, 120 * s, 180 * s, 300 * s}, {});
  ws.SetUserData(w2, &middle);
  ws.SetScrollInfo(w2, SB_VERT, ScrollInfo{0, 99, 30, 20, 0}, true);
  const Hwnd w3 = ws.CreateWindow(u"Sheet", nullptr, WS_VISIBLE | WS_BORDER,
                                  {140 * s, 200 * s, 236 * s, 260 * s}, {});
  ws.SetUserData(w3, &front);
  ASSERT_TRUE(device.Backend().AddScript(std::string("shot sheet-") + c.name));
  device.RunUntilIdle();

  const Dib& screen = ws.Screen();
  const auto stored = [&](ColorRef col) {
    return c.bits == 16 ? UnpackRgb565(PackRgb565(col)) : col;
  };
  // Front windows cover the ones behind them; borders are black.
  EXPECT_EQ(screen.GetPixel(200 * s, 245 * s), stored(front.background));
  EXPECT_EQ(screen.GetPixel(140 * s, 230 * s), 0u);
  EXPECT_EQ(screen.GetPixel(22 * s, 297 * s), stored(middle.background));
  // The stretched checker's corners keep their colours.
  const Rect client_of_w2{21 * s, 121 * s, 180 * s - 1 - ws.GetSystemMetrics(SM_CXVSCROLL),
                          299 * s};
  EXPECT_EQ(screen.GetPixel(client_of_w2.left + 4 * s, client_of_w2.bottom - 4 * s - 1),
            stored(Rgb(0x20, 0x40, 0xC0)));
  // Every line of text put ink on the back window.
  for (int line = 0; line < 6; ++line) {
    int ink = 0;
    for (int32_t y = 7 * s + line * 15 * s; y < 7 * s + (line + 1) * 15 * s && y < 120 * s; ++y) {
      for (int32_t x = 8 * s; x < 120 * s; ++x)
        ink += screen.GetPixel(x, y) != stored(back.background);
    }
    EXPECT_GT(ink, 20 * s) << "line " << line;
  }
  EXPECT_EQ(device.Backend().Screenshots().size(), testing::ScreensDir().empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSheetTest,
                         ::testing::Values(SheetCase{16, 96, "rgb565"}, SheetCase{24, 96, "bgr24"},
                                           SheetCase{32, 192, "bgrx32-192dpi"}),
                         [](const auto& p) { return std::to_string(p.param.bits) + "bits"; });

}  // namespace
}  // namespace scryva::ui
