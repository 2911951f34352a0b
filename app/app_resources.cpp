#include "app/app_resources.h"

#include <memory>

#include "app/dialog_templates.h"
#include "platform/ui/shell/shell_messages.h"

namespace scryva {
extern const uint8_t kBookmarkIconData[];
extern const size_t kBookmarkIconDataSize;
extern const uint8_t kBrowserIconData[];
extern const size_t kBrowserIconDataSize;
}  // namespace scryva

namespace scryva::app {
namespace {

// Every key starts without image and with the empty string 410; its text comes at run time.
inline constexpr uint32_t kEmptyString = 410;
inline constexpr uint32_t kLeftKeyCommand = 200;
inline constexpr uint32_t kRightKeyCommand = 201;

void AddSoftKeyBars(ui::ResourceTable& resources) {
  resources.AddString(kEmptyString, u"");
  const ui::MenuTemplateItem empty{};
  const ui::MenuTemplateItem popup{u"", 0, 0, {ui::MenuTemplateItem{}}};
  resources.AddMenu(103, {{empty, empty}});
  resources.AddMenu(104, {{popup}});
  resources.AddMenu(105, {{empty, empty}});
  resources.AddMenu(106, {{empty, empty}});
  resources.AddMenu(107, {{empty, popup}});
  resources.AddMenu(108, {{popup, empty}});
  resources.AddMenu(109, {{popup, popup}});
  constexpr uint8_t kHidden = ui::TBSTATE_HIDDEN, kOn = ui::TBSTATE_ENABLED;
  constexpr uint8_t kPlain = ui::TBSTYLE_AUTOSIZE;
  constexpr uint8_t kDrop = ui::TBSTYLE_AUTOSIZE | ui::TBSTYLE_DROPDOWN;
  const auto key = [](uint32_t command, uint8_t state, uint8_t style, int32_t popup_index) {
    return ui::MenuBarButton{ui::I_IMAGENONE, command, state, style, kEmptyString, popup_index};
  };
  const auto left = [&](uint8_t state, uint8_t style, int32_t popup_index) {
    return key(kLeftKeyCommand, state, style, popup_index);
  };
  const auto right = [&](uint8_t state, uint8_t style, int32_t popup_index) {
    return key(kRightKeyCommand, state, style, popup_index);
  };
  resources.AddMenuBar(102, {103, {left(kHidden, kPlain, -1), right(kHidden, kPlain, -1)}});
  resources.AddMenuBar(103, {103, {left(kOn, kPlain, -1), right(kHidden, kPlain, -1)}});
  resources.AddMenuBar(104, {104, {left(kOn, kDrop, 0)}});
  resources.AddMenuBar(105, {105, {left(kHidden, kPlain, -1), right(kOn, kPlain, -1)}});
  resources.AddMenuBar(106, {106, {left(kOn, kPlain, -1), right(kOn, kPlain, -1)}});
  resources.AddMenuBar(107, {107, {left(kOn, kPlain, -1), right(kOn, kDrop, 1)}});
  resources.AddMenuBar(108, {108, {left(kOn, kDrop, 0), right(kOn, kPlain, -1)}});
  resources.AddMenuBar(109, {109, {left(kOn, kDrop, 0), right(kOn, kDrop, 1)}});
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool AddPackedBitmaps(ui::ResourceTable& resources, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (size - at < 6) return false;
    const uint16_t number = ReadU16(data + at);
    const int32_t width = ReadU16(data + at + 2);
    const int32_t height = ReadU16(data + at + 4);
    at += 6;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (size - at < bytes) return false;
    std::shared_ptr<ui::Dib> dib = ui::Dib::Create(24, width, height, true);
    if (!dib) return false;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = data + at + (static_cast<size_t>(y) * width + x) * 3;
        dib->SetPixel(x, y, ui::Rgb(p[0], p[1], p[2]));
      }
    }
    at += bytes;
    resources.AddBitmap(number, std::move(dib));
  }
  return true;
}

bool AddResourceImages(ui::Gdi& gdi, const ui::ResourceTable& resources, uint32_t id,
                       ui::ImageList* list) {
  const ui::Dib* dib = resources.FindBitmap(id);
  if (dib == nullptr || list == nullptr) return false;
  // The list cuts a section holding a copy of the resource's pixels.
  ui::BitmapInfo info;
  info.width = dib->Width();
  info.height = -dib->Height();
  info.bit_count = 24;
  uint8_t* bits = nullptr;
  const ui::Hgdi section = gdi.CreateDIBSection(info, &bits);
  ui::Dib* pixels = gdi.BitmapPixels(section);
  if (!section || pixels == nullptr) {
    if (section) gdi.DeleteObject(section);
    return false;
  }
  for (int32_t y = 0; y < dib->Height(); ++y) {
    for (int32_t x = 0; x < dib->Width(); ++x) pixels->SetPixel(x, y, dib->GetPixel(x, y));
  }
  const int first = ui::ImageList_Add(gdi, list, section, {});
  gdi.DeleteObject(section);
  return first >= 0;
}

void AddAppResources(ui::ResourceTable& resources) {
  resources.AddString(kProductNameString, u"Orvex Scryva Nove");
  AddSoftKeyBars(resources);
  AddDialogTemplates(resources);
  AddPackedBitmaps(resources, kBookmarkIconData, kBookmarkIconDataSize);
  AddPackedBitmaps(resources, kBrowserIconData, kBrowserIconDataSize);
}

}  // namespace scryva::app
