// Handles of every kind through thousands of make-and-free cycles of one slot: each fresh
// handle works, the one before it no longer does, and none ever takes a value that the
// handheld predefines or reserves, which a caller would read as that value's meaning.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "platform/ui/backends/headless_backend.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/gdi.h"
#include "platform/ui/registry.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/resources.h"
#include "platform/ui/shell/shell.h"
#include "platform/ui/window_system.h"
#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

// Values with a meaning of their own wherever a handle is taken.
std::set<uint64_t> ReservedValues() {
  std::set<uint64_t> values{0, 1, 0xFFFF, 0xFFFFFFFF};
  // The predefined settings keys, HKEY_CLASSES_ROOT to HKEY_DYN_DATA.
  for (uint64_t key = 0x80000000; key <= 0x80000006; ++key) values.insert(key);
  // HWND_TOPMOST, HWND_NOTOPMOST, HWND_MESSAGE and the tree's special items, as words.
  for (const int64_t negative : {int64_t{-1}, int64_t{-2}, int64_t{-3}, int64_t{TVI_ROOT},
                                 int64_t{TVI_FIRST}, int64_t{TVI_LAST}, int64_t{TVI_SORT}})
    values.insert(static_cast<uint64_t>(negative));
  return values;
}

intptr_t QuietProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  return ws.DefWindowProc(hwnd, msg);
}

struct HandleKindCase {
  const char* name;
  std::function<uint64_t()> make;
  std::function<bool(uint64_t)> works;
  std::function<bool(uint64_t)> free;
};

class HandleReuseTest : public ::testing::Test {
 protected:
  HandleReuseTest() : device_(world_), shell_(device_.System(), resources_) {
    WindowClass window_class;
    window_class.name = u"Cycled";
    window_class.proc = QuietProc;
    device_.System().RegisterClass(window_class);
  }

  std::vector<HandleKindCase> Cases() {
    WindowSystem& ws = device_.System();
    Gdi& gdi = ws.Graphics();
    return {
        {"settings key",
         [this] {
           Hkey key;
           registry_.CreateKey(HKEY_CURRENT_USER, u"Software\\Cycled", KEY_ALL_ACCESS, key);
           return key.value;
         },
         [this](uint64_t h) {
           const uint32_t value = 7;
           return registry_.SetValue(Hkey{h}, u"seven", REG_DWORD,
                                     reinterpret_cast<const uint8_t*>(&value),
                                     sizeof value) == ERROR_SUCCESS;
         },
         [this](uint64_t h) { return registry_.CloseKey(Hkey{h}) == ERROR_SUCCESS; }},
        {"window",
         [&ws] {
           const std::u16string name = u"Cycled";
           return ws.CreateWindow(name, nullptr, 0, {0, 0, 10, 10}, {}).value;
         },
         [&ws](uint64_t h) { return ws.IsWindow(Hwnd{h}); },
         [&ws](uint64_t h) { return ws.DestroyWindow(Hwnd{h}); }},
        {"menu", [this] { return CreatePopupMenu(shell_).value; },
         [this](uint64_t h) { return AppendMenu(shell_, Hmenu{h}, MF_STRING, 1, u"item"); },
         [this](uint64_t h) { return DestroyMenu(shell_, Hmenu{h}); }},
        {"brush", [&gdi] { return gdi.CreateSolidBrush(Rgb(1, 2, 3)).value; },
         [&gdi](uint64_t h) {
           const Hdc dc = gdi.CreateCompatibleDC({});
           const bool filled = gdi.FillRect(dc, {0, 0, 1, 1}, Hgdi{h});
           gdi.DeleteDC(dc);
           return filled;
         },
         [&gdi](uint64_t h) { return gdi.DeleteObject(Hgdi{h}); }},
        {"device context", [&gdi] { return gdi.CreateCompatibleDC({}).value; },
         [&gdi](uint64_t h) { return gdi.MoveTo(Hdc{h}, 1, 1); },
         [&gdi](uint64_t h) { return gdi.DeleteDC(Hdc{h}); }},
    };
  }

  HeadlessWorld world_;
  testing::HeadlessDevice device_;
  ResourceTable resources_;
  Shell shell_;
  Registry registry_;
};

TEST_F(HandleReuseTest, EveryKindKeepsClearOfReservedValuesAcrossThousandsOfCycles) {
  const std::set<uint64_t> reserved = ReservedValues();
  for (const HandleKindCase& kind : Cases()) {
    SCOPED_TRACE(kind.name);
    uint64_t previous = 0;
    for (int cycle = 0; cycle < 5000; ++cycle) {
      const uint64_t h = kind.make();
      ASSERT_NE(h, 0u) << "cycle " << cycle;
      ASSERT_EQ(reserved.count(h), 0u) << "cycle " << cycle << " gave " << std::hex << h;
      ASSERT_TRUE(kind.works(h)) << "cycle " << cycle;
      ASSERT_TRUE(kind.free(h)) << "cycle " << cycle;
      ASSERT_FALSE(kind.works(h)) << "cycle " << cycle << ": a freed handle still works";
      if (previous != 0) {
        ASSERT_NE(h, previous) << "cycle " << cycle;
      }
      previous = h;
    }
  }
}

TEST_F(HandleReuseTest, AHandleOfOneKindIsRefusedAsAnother) {
  const std::vector<HandleKindCase> cases = Cases();
  for (size_t made = 0; made < cases.size(); ++made) {
    const uint64_t h = cases[made].make();
    for (size_t used = 0; used < cases.size(); ++used) {
      if (used == made) continue;
      EXPECT_FALSE(cases[used].works(h)) << cases[made].name << " used as " << cases[used].name;
    }
    cases[made].free(h);
  }
}

}  // namespace
}  // namespace scryva::ui
