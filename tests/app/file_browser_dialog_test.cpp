// The file browser over temporary trees: the walk to the setting's folder, what is shown and
// in which order, choosing a file, opening and closing folders (the empty one flips), the
// soft key's text, results, folders that are damaged, looped, endless or huge, and a list
// longer than the tree, which scrolls by its bar and the wheel with the selection in view.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_browser_dialog.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/shell/menu_bar.h"
#include "tests/app/dialog_support.h"
#include "viewer/session/menu_node.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;
namespace fs = std::filesystem;

using Tree = testing::TempTree;

// What a test reads of the tree while the dialog is up.
struct TreeView {
  ShellState& state;
  ui::Hwnd tree;

  static TreeView Of(ShellState& state) {
    return {state, ui::GetDlgItem(state.system, ActiveDialog(state), 1000)};
  }
  intptr_t Send(uint32_t id, uintptr_t wParam, intptr_t lParam = 0) const {
    return state.system.SendMessage(tree, id, wParam, lParam);
  }
  intptr_t Root() const { return Send(ui::TVM_GETNEXTITEM, ui::TVGN_ROOT); }
  intptr_t Selected() const { return Send(ui::TVM_GETNEXTITEM, ui::TVGN_CARET); }
  ui::TvItem Item(intptr_t item) const {
    ui::TvItem query;
    query.mask = ui::TVIF_TEXT | ui::TVIF_IMAGE | ui::TVIF_SELECTEDIMAGE | ui::TVIF_STATE;
    query.hItem = item;
    query.pszText = text_buffer;
    query.cchTextMax = 1024;
    Send(ui::TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&query));
    return query;
  }
  std::u16string Text(intptr_t item) const {
    Item(item);
    return text_buffer;
  }
  bool Expanded(intptr_t item) const { return (Item(item).state & ui::TVIS_EXPANDED) != 0; }
  std::vector<std::u16string> Children(intptr_t item) const {
    std::vector<std::u16string> out;
    for (intptr_t child = Send(ui::TVM_GETNEXTITEM, ui::TVGN_CHILD, item); child != 0;
         child = Send(ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, child)) {
      out.push_back(Text(child));
    }
    return out;
  }
  intptr_t Child(intptr_t item, const std::u16string& text) const {
    for (intptr_t child = Send(ui::TVM_GETNEXTITEM, ui::TVGN_CHILD, item); child != 0;
         child = Send(ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, child)) {
      if (Text(child) == text) return child;
    }
    return 0;
  }
  void Select(intptr_t item) const { Send(ui::TVM_SELECTITEM, ui::TVGN_CARET, item); }
  // Enter, Open or a tap on the selected item.
  void Activate() const { Send(kActivateMessage, 1); }
  std::u16string KeyText(int index) const {
    char16_t buffer[64] = {};
    ui::TbButtonInfo info;
    info.dwMask = ui::TBIF_BYINDEX | ui::TBIF_TEXT;
    info.pszText = buffer;
    info.cchText = 64;
    state.system.SendMessage(ui::SHFindMenuBar(state.shell, ActiveDialog(state)), ui::TB_GETBUTTONINFO,
                             static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(&info));
    return buffer;
  }

  mutable char16_t text_buffer[1024] = {};
};

// The browser as the viewer sets it up: root label, Open and Close, its two soft keys.
struct BrowserRun {
  MenuNode left;
  MenuNode right;
  int32_t result = 0;
  std::u16string chosen;

  BrowserRun() {
    left.command = 137;
    left.text = u"Open";
    right.command = 135;
    right.text = u"Cancel";
    left.next_sibling = &right;
  }
  void Start(AppDevice& device) {
    device.Step([this](ShellState& state) {
      AppFileBrowserDialog dialog(state);
      dialog.SetTitle(u"Orvex Scryva Nove");
      dialog.SetString(1301, u"My Device");
      dialog.SetString(1302, u"Open");
      dialog.SetString(1303, u"Close");
      dialog.SetSoftKeyMenu(&left);
      result = dialog.Run();
      chosen = dialog.SelectedPath();
    });
  }
};

AppDevice& Browse(AppDevice& device, const Tree& tree, BrowserRun& run) {
  device.SetBrowserRoot(tree.Root16());
  run.Start(device);
  return device;
}

// What the browser shows below the folder of the setting, once it is up.
std::vector<std::u16string> ShownAt(const Tree& tree, const std::u16string& setting) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  testing::SetInitialBrowserPath(device.Settings(), setting);
  BrowserRun run;
  std::vector<std::u16string> shown;
  Browse(device, tree, run);
  device.Step([&](ShellState& state) {
    const TreeView view = TreeView::Of(state);
    shown = view.Children(view.Selected());
  });
  device.Run();
  return shown;
}

TEST(FileBrowserTest, WithoutASettingTheRootIsClosedAndSelected) {
  Tree tree("browse-no-setting");
  tree.File("a.pdf");
  Tree empty("browse-empty");
  for (const Tree* root : {&tree, &empty}) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    BrowserRun run;
    size_t children = 99;
    bool expanded = true, root_selected = false;
    std::u16string label, key;
    Browse(device, *root, run);
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      label = view.Text(view.Root());
      children = view.Children(view.Root()).size();
      expanded = view.Expanded(view.Root());
      root_selected = view.Selected() == view.Root();
      key = view.KeyText(0);
    });
    device.Run();
    EXPECT_EQ(label, u"My Device");
    // One child gives the expand button; an empty device has none.
    EXPECT_EQ(children, root == &tree ? 1u : 0u);
    EXPECT_FALSE(expanded);
    EXPECT_TRUE(root_selected);
    EXPECT_EQ(key, u"Open");
    EXPECT_EQ(run.result, kDialogCancel);
  }
}

TEST(FileBrowserTest, TheSettingsFolderIsOpenedAndSelectedOrTheDeepestFound) {
  Tree tree("browse-walk");
  tree.File("A/B/inside.pdf");
  tree.File("A/other.pdf");
  const struct {
    std::u16string setting;
    uint32_t type;
    std::u16string selected;
    bool root_open;
  } cases[] = {{u"/A/B", ui::REG_SZ, u"B", true},
               {u"A/B/", ui::REG_SZ, u"B", true},
               {u"/a/B", ui::REG_SZ, u"My Device", true},  // names keep their case
               {u"/A/Missing", ui::REG_SZ, u"A", true},
               {u"/Missing/B", ui::REG_SZ, u"My Device", true},
               {u"", ui::REG_SZ, u"My Device", false},
               {u"/A/B", ui::REG_BINARY, u"My Device", false}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    testing::SetSetting(device.Settings(), kInitialFileBrowserPathValue, c.type, c.setting.c_str(),
                        static_cast<uint32_t>((c.setting.size() + 1) * 2));
    BrowserRun run;
    std::u16string selected, key;
    bool root_open = false;
    std::vector<std::u16string> b_children;
    Browse(device, tree, run);
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      selected = view.Text(view.Selected());
      root_open = view.Expanded(view.Root());
      const intptr_t a = view.Child(view.Root(), u"A");
      if (const intptr_t b = a != 0 ? view.Child(a, u"B") : 0) b_children = view.Children(b);
      key = view.KeyText(0);
    });
    if (c.setting == u"/A/B" && c.type == ui::REG_SZ) device.Script("shot dialog_file_browser_ppc\n");
    device.Run();
    const std::string name(c.setting.begin(), c.setting.end());
    EXPECT_EQ(selected, c.selected) << name;
    EXPECT_EQ(root_open, c.root_open) << name;
    if (c.selected == u"B") {
      EXPECT_EQ(b_children, std::vector<std::u16string>{u"inside.pdf"});
      EXPECT_EQ(key, u"Close");
    }
  }
}

TEST(FileBrowserTest, ShowsFoldersFirstThenPdfFilesByNameWithoutCase) {
  Tree tree("browse-order");
  tree.File("zeta.pdf");
  tree.File("Alpha.PDF");
  tree.File("beta.Pdf");
  tree.File("notes.txt");
  tree.File("pdf");
  tree.File(".hidden.pdf");
  tree.Folder("zoo");
  tree.Folder("Archive");
  tree.Folder(".config");
  tree.Folder("folder.pdf");
  ::mkfifo((tree.Root() / "pipe.pdf").c_str(), 0600);
  fs::create_symlink(tree.Root() / "zoo", tree.Root() / "link to zoo");
  fs::create_symlink(tree.Root() / "zeta.pdf", tree.Root() / "link.pdf");
  fs::create_symlink(tree.Root() / "gone", tree.Root() / "dangling.pdf");
  // Names a user can give: line breaks, quotes; a name that is not UTF-8 is left out.
  tree.File("line\nbreak.pdf");
  tree.File("\"quoted\" 'name'.pdf");
  tree.File("bad\xFF\xFEname.pdf");
  const std::vector<std::u16string> shown = ShownAt(tree, u"/");
  const std::vector<std::u16string> expected = {
      u"Archive",  u"folder.pdf", u"link to zoo", u"zoo",   u"\"quoted\" 'name'.pdf",
      u"Alpha.PDF", u"beta.Pdf",   u"line\nbreak.pdf", u"link.pdf", u"zeta.pdf"};
  EXPECT_EQ(shown, expected);
}

TEST(FileBrowserTest, ChoosingAFileEndsWithItsPathAndFoldersOpenAndClose) {
  Tree tree("browse-choose");
  const fs::path file = tree.File("docs/x.pdf");
  tree.File("docs/sub/deeper.pdf");
  ui::HeadlessWorld world;
  AppDevice device(world);
  BrowserRun run;
  bool docs_open = false, docs_closed = true;
  std::u16string key_open, key_closed;
  Browse(device, tree, run);
  device.Step([&](ShellState& state) {
    const TreeView view = TreeView::Of(state);
    view.Activate();  // the root opens
    const intptr_t docs = view.Child(view.Root(), u"docs");
    view.Select(docs);
    view.Activate();
    docs_open = view.Expanded(docs) && view.Children(docs).size() == 2;
    key_open = view.KeyText(0);
    view.Activate();
    docs_closed = view.Expanded(docs);
    key_closed = view.KeyText(0);
    view.Activate();
    view.Select(view.Child(docs, u"x.pdf"));
  });
  device.Script("shot dialog_file_browser_file_ppc\nkey return\n");
  device.Run();
  EXPECT_TRUE(docs_open);
  EXPECT_EQ(key_open, u"Close");
  EXPECT_FALSE(docs_closed);
  EXPECT_EQ(key_closed, u"Open");
  EXPECT_EQ(run.result, kDialogOk);
  EXPECT_EQ(run.chosen, testing::Utf16Path(file));
}

TEST(FileBrowserTest, AnEmptyFolderFlipsItsLookAndTheKeyAtEachActivation) {
  Tree tree("browse-empty-folder");
  tree.Folder("nothing");
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone);
  testing::SetInitialBrowserPath(device.Settings(), u"/");
  BrowserRun run;
  std::vector<int> looks;
  std::vector<std::u16string> keys;
  Browse(device, tree, run);
  device.Step([&](ShellState& state) {
    const TreeView view = TreeView::Of(state);
    view.Select(view.Child(view.Root(), u"nothing"));
    for (int i = 0; i < 3; ++i) {
      view.Activate();
      looks.push_back(view.Item(view.Selected()).iSelectedImage);
      keys.push_back(view.KeyText(0));
    }
  });
  device.Script("shot dialog_file_browser_sp\n");
  device.Run();
  EXPECT_EQ(looks, (std::vector<int>{kOpenFolderImage, kClosedFolderImage, kOpenFolderImage}));
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Close", u"Open", u"Close"}));
}

TEST(FileBrowserTest, SoftKeyCommandsPassThroughAndATemplateWithoutTreeAnswersMinusOne) {
  Tree tree("browse-results");
  const struct {
    uint32_t command;
    int32_t result;
  } cases[] = {{134, 134}, {135, 135}, {102, kDialogOtherChoice}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    BrowserRun run;
    bool ignored_under_splash = false;
    Browse(device, tree, run);
    device.Step([&](ShellState& state) {
      state.splash_pending = true;
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, c.command);
      ignored_under_splash = ui::IsDialogWindow(state.shell, ActiveDialog(state));
      state.splash_pending = false;
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, c.command);
    });
    device.Run();
    EXPECT_TRUE(ignored_under_splash);
    EXPECT_EQ(run.result, c.result) << c.command;
  }
  ui::HeadlessWorld world;
  AppDevice device(world);
  ui::DialogTemplate no_tree;
  device.Resources().AddDialog(500, no_tree);
  BrowserRun run;
  Browse(device, tree, run);
  device.Run();
  EXPECT_EQ(run.result, -1);
}

// Folders below a path longer than the system takes, made level by level.
void MakeDeepFolders(const fs::path& root, const std::string& name, int levels) {
  int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < levels && at >= 0; ++i) {
    ::mkdirat(at, name.c_str(), 0700);
    const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
  }
  if (at >= 0) {
    std::ofstream(("/proc/self/fd/" + std::to_string(at) + "/deepest.pdf").c_str());
    ::close(at);
  }
}

TEST(FileBrowserTest, LoopsUnreadableFoldersAndOverlongPathsEndQuietly) {
  Tree tree("browse-loops");
  tree.Folder("a");
  fs::create_symlink(tree.Root() / "a", tree.Root() / "a" / "loop");
  const fs::path locked = tree.Folder("locked");
  tree.File("locked/secret.pdf");
  ::chmod(locked.c_str(), 0);
  const std::string level(200, 'd');
  MakeDeepFolders(tree.Root(), level, 30);
  const struct {
    std::u16string setting;
    size_t least, most;
  } cases[] = {
      // The system stops following the loop after some dozens of links.
      {[] {
         std::u16string path = u"/a";
         while (path.size() < 5000) path += u"/loop";
         return path;
       }(),
       10, 100},
      // Past some 4096 bytes of path a folder cannot be read any more.
      {[&] {
         std::u16string path;
         for (int i = 0; i < 30; ++i) path += u"/" + std::u16string(level.begin(), level.end());
         return path;
       }(),
       15, 25},
  };
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    testing::SetInitialBrowserPath(device.Settings(), c.setting);
    BrowserRun run;
    size_t depth = 0;
    std::vector<std::u16string> locked_children;
    Browse(device, tree, run);
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      for (intptr_t at = view.Selected(); at != 0;
           at = view.Send(ui::TVM_GETNEXTITEM, ui::TVGN_PARENT, at)) {
        ++depth;
      }
      const intptr_t folder = view.Child(view.Root(), u"locked");
      view.Select(folder);
      view.Activate();
      locked_children = view.Children(folder);
    });
    device.Run();
    EXPECT_GE(depth, c.least);
    EXPECT_LE(depth, c.most);
    // A folder that cannot be read has no children (unless the tests run with every right).
    if (::geteuid() != 0) {
      EXPECT_TRUE(locked_children.empty());
    }
    EXPECT_EQ(run.result, kDialogCancel);
  }
  ::chmod(locked.c_str(), 0700);
  // The tree removes the deep folders level by level, as it made them.
  const std::string remove = "rm -rf '" + tree.Root().string() + "/" + level + "'";
  EXPECT_EQ(std::system(remove.c_str()), 0);
}

// Twenty thousand entries are opened by bench/file_browser_bench.py; making that many files
// takes the test machine seconds, so the test has a quarter of them.
TEST(FileBrowserTest, AFolderOfThousandsOfEntriesShowsItsPdfFiles) {
  Tree tree("browse-many");
  const fs::path big = tree.Folder("big");
  for (int i = 0; i < 5000; ++i) {
    const std::string name = (i % 10 == 0 ? "doc" : "other") + std::to_string(i) +
                             (i % 10 == 0 ? ".pdf" : ".dat");
    ::close(::creat((big / name).c_str(), 0600));
  }
  for (int i = 0; i < 20; ++i) fs::create_directory(big / ("sub" + std::to_string(i)));
  const std::vector<std::u16string> shown = ShownAt(tree, u"/big");
  ASSERT_EQ(shown.size(), 520u);
  EXPECT_EQ(shown.front(), u"sub0");
  EXPECT_EQ(shown[20], u"doc0.pdf");
  EXPECT_EQ(shown[21], u"doc10.pdf");
}

TEST(FileBrowserTest, AFolderOnAnotherFileSystemIsReadOnlyWhenOpened) {
  if (!fs::exists("/proc/self") || !fs::exists("/proc/1")) GTEST_SKIP() << "no /proc";
  ui::HeadlessWorld world;
  AppDevice device(world);
  testing::SetInitialBrowserPath(device.Settings(), u"/");
  device.SetBrowserRoot(u"/");
  BrowserRun run;
  run.Start(device);
  std::vector<std::u16string> before, after;
  device.Step([&](ShellState& state) {
    const TreeView view = TreeView::Of(state);
    const intptr_t proc = view.Child(view.Root(), u"proc");
    ASSERT_NE(proc, 0);
    before = view.Children(proc);
    view.Select(proc);
    view.Activate();
    after = view.Children(proc);
  });
  device.Run();
  EXPECT_EQ(before, std::vector<std::u16string>{u""});
  EXPECT_GT(after.size(), 1u);
}

// The item shown at the top of the tree, and whether `item` lies in the tree's client area.
intptr_t FirstVisible(const TreeView& view) {
  return view.Send(ui::TVM_GETNEXTITEM, ui::TVGN_FIRSTVISIBLE);
}

bool InView(const TreeView& view, intptr_t item) {
  ui::Rect client;
  view.state.system.GetClientRect(view.tree, client);
  for (int32_t y = client.top; y < client.bottom; ++y) {
    ui::TvHitTestInfo hit;
    hit.pt = {client.left + 40, y};
    if (view.Send(ui::TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&hit)) == item) return true;
  }
  return false;
}

ui::ScrollInfo VerticalBar(const TreeView& view) {
  ui::ScrollInfo bar;
  view.state.system.GetScrollInfo(view.tree, ui::SB_VERT, bar);
  return bar;
}

TEST(FileBrowserTest, AListLongerThanTheTreeScrollsByTheWheelAndTheBar) {
  Tree tree("browse-scroll");
  for (int i = 0; i < 100; ++i) tree.File("doc" + std::to_string(100 + i) + ".pdf");
  const struct {
    const char* name;
    ui::Size screen;
  } screens[] = {{"desktop", {573, 764}}, {"ppc", {240, 320}}};
  for (const auto& screen : screens) {
    ui::HeadlessWorld world;
    AppDevice device(world, Device::kPocketPC, 1, 16, true, testing::Entries::kRecording,
                     screen.screen);
    BrowserRun run;
    bool bar_before_open = true, bar_after_open = false;
    std::u16string top_opened, top_wheeled, top_paged;
    ui::Rect tree_box;
    Browse(device, tree, run);
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      bar_before_open = ui::ScrollBarShown(VerticalBar(view));
      view.Activate();  // the root opens: 100 files below it
    });
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      bar_after_open = ui::ScrollBarShown(VerticalBar(view));
      top_opened = view.Text(FirstVisible(view));
      state.system.GetWindowRect(view.tree, tree_box);
      state.system.InjectWheel({(tree_box.left + tree_box.right) / 2, tree_box.top + 40},
                               -ui::WHEEL_DELTA, 0);
    });
    device.Script("shot browser_scroll_wheel_" + std::string(screen.name) + "\n");
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      top_wheeled = view.Text(FirstVisible(view));
      // A tap on the bar below its thumb pages down.
      const int32_t bar = state.system.GetSystemMetrics(ui::SM_CXVSCROLL);
      const ui::Point below{tree_box.right - 2 - bar / 2, tree_box.bottom - 3 * bar};
      state.system.InjectPen(ui::WindowSystem::PenAction::kDown, below);
      state.system.InjectPen(ui::WindowSystem::PenAction::kUp, below);
    });
    device.Script("shot browser_scroll_bar_" + std::string(screen.name) + "\n");
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      top_paged = view.Text(FirstVisible(view));
    });
    device.Run();
    SCOPED_TRACE(screen.name);
    EXPECT_FALSE(bar_before_open);  // the closed root fits
    EXPECT_TRUE(bar_after_open);
    EXPECT_EQ(top_opened, u"My Device");
    // A notch is three rows: the root and the first two files go above.
    EXPECT_EQ(top_wheeled, u"doc102.pdf");
    ASSERT_EQ(top_paged.size(), top_wheeled.size());
    EXPECT_GT(top_paged, u"doc105.pdf");
  }
}

TEST(FileBrowserTest, TheFolderSelectedAtTheStartIsInView) {
  Tree tree("browse-selected-in-view");
  for (int i = 0; i < 200; ++i) tree.Folder("f" + std::to_string(100 + i));
  tree.File("f290/inside.pdf");
  const ui::Size screens[] = {{573, 764}, {240, 320}};
  for (const ui::Size screen : screens) {
    ui::HeadlessWorld world;
    AppDevice device(world, Device::kPocketPC, 1, 16, true, testing::Entries::kRecording, screen);
    testing::SetInitialBrowserPath(device.Settings(), u"/f290");
    BrowserRun run;
    std::u16string selected;
    bool in_view = false;
    Browse(device, tree, run);
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      selected = view.Text(view.Selected());
      in_view = InView(view, view.Selected());
    });
    device.Script("shot browser_selected_in_view_" + std::to_string(screen.cx) + "\n");
    device.Run();
    EXPECT_EQ(selected, u"f290") << screen.cx;
    EXPECT_TRUE(in_view) << screen.cx;
  }
}

// A root that cannot be read (gone, a file, or without the right to read it) shows the root
// alone: nothing to scroll, the wheel changes nothing, and the dialog ends as asked.
TEST(FileBrowserTest, AnUnreadableRootShowsNothingToScroll) {
  Tree tree("browse-unreadable-root");
  const fs::path locked = tree.Folder("locked");
  for (int i = 0; i < 50; ++i) tree.File("locked/doc" + std::to_string(i) + ".pdf");
  ::chmod(locked.c_str(), 0);
  std::vector<fs::path> roots = {tree.Root() / "gone", tree.File("plain.pdf")};
  if (::geteuid() != 0) roots.push_back(locked);  // otherwise every folder can be read
  for (const fs::path& path : roots) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    device.SetBrowserRoot(testing::Utf16Path(path));
    BrowserRun run;
    run.Start(device);
    size_t children = 99;
    bool bar = true;
    intptr_t top = 0, root = 0;
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      view.Activate();
      ui::Rect box;
      state.system.GetWindowRect(view.tree, box);
      state.system.InjectWheel({box.left + 40, box.top + 40}, -3 * ui::WHEEL_DELTA, 0);
    });
    device.Step([&](ShellState& state) {
      const TreeView view = TreeView::Of(state);
      root = view.Root();
      children = view.Children(root).size();
      bar = ui::ScrollBarShown(VerticalBar(view));
      top = FirstVisible(view);
    });
    device.Run();
    EXPECT_EQ(children, 0u) << path;
    EXPECT_FALSE(bar) << path;
    EXPECT_EQ(top, root) << path;
    EXPECT_EQ(run.result, kDialogCancel) << path;
  }
  ::chmod(locked.c_str(), 0700);
}

}  // namespace
}  // namespace scryva::app
