#include "app/file_browser_tree.h"

#include <algorithm>
#include <vector>

#include "app/app_resources.h"
#include "app/platform_type.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/shell/menu_bar.h"
#include "platform/ui/shell/shell.h"

namespace scryva::app {
namespace {

inline constexpr intptr_t kHandled = 0;

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Below 0, 0 or above 0, without regard to ASCII case.
int CompareIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = LowerAscii(a[i]);
    const char16_t y = LowerAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsFolder(const ui::FileAttributeData& data) {
  return (data.attributes & ui::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::u16string ChildPath(std::u16string_view parent, std::u16string_view name) {
  std::u16string path(parent);
  if (path.empty() || path.back() != u'/') path += u'/';
  path += name;
  return path;
}

std::u16string_view LastComponent(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ExtensionAdmitted(std::u16string_view filter, std::u16string_view name) {
  if (filter.empty()) return true;
  const size_t dot = name.rfind(u'.');
  if (name.empty() || dot == std::u16string_view::npos) return false;
  const std::u16string_view extension = name.substr(dot + 1);
  while (!filter.empty()) {
    const size_t comma = filter.find(u',');
    const std::u16string_view entry = filter.substr(0, comma);
    if (CompareIgnoringAsciiCase(entry, extension) == 0) return true;
    if (comma == std::u16string_view::npos) break;
    filter.remove_prefix(comma + 1);
  }
  return false;
}

bool BrowserOrderBefore(const ui::FoundFile& a, const ui::FoundFile& b) {
  const bool a_folder = IsFolder(a.data);
  if (a_folder != IsFolder(b.data)) return a_folder;
  const int order = CompareIgnoringAsciiCase(a.name, b.name);
  return order != 0 ? order < 0 : a.name < b.name;
}

FileBrowserTree::~FileBrowserTree() {
  ui::WindowSystem& system = state_.system;
  if (tree_ && system.IsWindow(tree_)) {
    system.SendMessage(tree_, ui::TVM_SETIMAGELIST, 0, 0);
    if (replaced_ != nullptr) system.SetWindowProc(tree_, replaced_);
    system.SetUserData(tree_, nullptr);
  }
  ui::ImageList_Destroy(images_);
}

void FileBrowserTree::MakeImageList() {
  ui::WindowSystem& system = state_.system;
  int32_t ascent = 12;
  if (const ui::Hdc dc = system.GetDC(tree_)) {
    const ui::Hgdi font{static_cast<uint64_t>(system.SendMessage(tree_, ui::WM_GETFONT))};
    const ui::Hgdi old = font ? system.Graphics().SelectObject(dc, font) : ui::Hgdi{};
    ui::TextMetrics metrics;
    if (system.Graphics().GetTextMetrics(dc, metrics)) ascent = metrics.ascent;
    if (old) system.Graphics().SelectObject(dc, old);
    system.ReleaseDC(tree_, dc);
  }
  struct Strip {
    int32_t width, height;
    uint32_t bitmap;
  };
  Strip strip{16, 15, 600};
  if (state_.platform == kPlatformSmartphone) {
    strip = ascent <= 16 ? Strip{18, 18, 602} : Strip{22, 22, 603};
  } else if (ascent >= 20) {
    strip = {32, 30, 601};
  }
  images_ = ui::ImageList_Create(strip.width, strip.height, ui::ILC_COLOR16, 0, 3);
  if (images_ == nullptr) return;
  AddResourceImages(system.Graphics(), state_.resources, strip.bitmap, images_);
  system.SendMessage(tree_, ui::TVM_SETIMAGELIST, 0, reinterpret_cast<intptr_t>(images_));
}

void FileBrowserTree::SetUp(ui::Hwnd dialog, ui::Hwnd tree, std::u16string_view root_label,
                            std::u16string_view root_path, std::u16string_view initial_path) {
  ui::WindowSystem& system = state_.system;
  dialog_ = dialog;
  tree_ = tree;
  system.SetUserData(tree_, this);
  replaced_ = system.SetWindowProc(tree_, &FileBrowserTree::TreeProc);
  MakeImageList();
  system.SendMessage(tree_, ui::TVM_DELETEITEM, 0, ui::TVI_ROOT);
  records_.clear();

  auto root_record = std::make_unique<Record>();
  root_record->path = std::u16string(root_path.empty() ? u"/" : root_path);
  root_record->folder = true;
  if (const auto data = ui::GetFileAttributes(root_record->path)) root_record->device = data->device;
  const intptr_t root = InsertItem(ui::TVI_ROOT, root_label, kClosedFolderImage,
                                   root_record.get(), ui::TVIS_SELECTED);
  if (root == 0) return;
  records_[root] = std::move(root_record);
  system.SetFocus(tree_);
  Fill(root, 0);

  intptr_t current = root;
  std::u16string_view rest = initial_path;
  if (!rest.empty()) {
    while (true) {
      Expand(current, Selected());
      while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
      if (rest.empty()) break;
      const size_t slash = rest.find(u'/');
      const std::u16string_view component = rest.substr(0, slash);
      rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
      intptr_t found = 0;
      for (intptr_t child = FirstChild(current); child != 0; child = NextSibling(child)) {
        const Record* record = RecordOf(child);
        if (record != nullptr && record->folder && LastComponent(record->path) == component) {
          found = child;
          break;
        }
      }
      if (found == 0) break;
      current = found;
    }
  }
  system.SendMessage(tree_, ui::TVM_SELECTITEM, ui::TVGN_CARET, current);
  system.SendMessage(tree_, ui::TVM_ENSUREVISIBLE, 0, current);
  RefreshKeyText();
}

void FileBrowserTree::SetKeyTexts(std::u16string_view open_text, std::u16string_view close_text,
                                  int key_index) {
  open_text_ = std::u16string(open_text);
  close_text_ = std::u16string(close_text);
  key_index_ = key_index;
}

intptr_t FileBrowserTree::InsertItem(intptr_t parent, std::u16string_view text, int image,
                                     Record* record, uint32_t state) {
  std::u16string copy(text);
  ui::TvInsertStruct insert;
  insert.hParent = parent;
  insert.hInsertAfter = ui::TVI_LAST;
  insert.item.mask = ui::TVIF_TEXT | ui::TVIF_IMAGE | ui::TVIF_SELECTEDIMAGE | ui::TVIF_PARAM |
                     ui::TVIF_STATE;
  insert.item.pszText = copy.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  insert.item.lParam = reinterpret_cast<intptr_t>(record);
  insert.item.state = state;
  insert.item.stateMask = state;
  return state_.system.SendMessage(tree_, ui::TVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&insert));
}

void FileBrowserTree::ForgetRecords(intptr_t item) {
  for (intptr_t child = FirstChild(item); child != 0; child = NextSibling(child)) {
    ForgetRecords(child);
    records_.erase(child);
  }
}

void FileBrowserTree::RemoveChildren(intptr_t item) {
  ForgetRecords(item);
  while (const intptr_t child = FirstChild(item)) {
    if (state_.system.SendMessage(tree_, ui::TVM_DELETEITEM, 0, child) == 0) break;
  }
}

void FileBrowserTree::Fill(intptr_t item, int depth) {
  Record* record = RecordOf(item);
  if (record == nullptr || !record->folder) return;
  RemoveChildren(item);
  std::vector<ui::FoundFile> shown;
  const auto admitted = [&](const ui::FoundFile& found) {
    if ((found.data.attributes & ui::FILE_ATTRIBUTE_HIDDEN) != 0) return false;
    if (IsFolder(found.data)) return true;
    return found.data.regular && ExtensionAdmitted(filter_, found.name);
  };
  ui::ForEachInFolder(record->path, [&](ui::FoundFile&& found) {
    if (!admitted(found)) return true;
    shown.push_back(std::move(found));
    // A closed folder needs only one child for its expand button.
    return depth > 0;
  });
  std::sort(shown.begin(), shown.end(), &BrowserOrderBefore);
  const std::u16string parent_path = record->path;
  const uint64_t parent_device = record->device;
  for (ui::FoundFile& found : shown) {
    auto child = std::make_unique<Record>();
    child->folder = IsFolder(found.data);
    child->device = found.data.device;
    child->path = ChildPath(parent_path, found.name);
    const intptr_t handle = InsertItem(item, found.name,
                                       child->folder ? kClosedFolderImage : kDocumentImage,
                                       child.get(), 0);
    if (handle == 0) continue;
    Record* kept = child.get();
    records_[handle] = std::move(child);
    if (depth <= 0 || !kept->folder) continue;
    if (kept->device != parent_device) {
      // Another file system may be slow or endless to read: it is read only when opened,
      // and until then an empty child gives it its expand button.
      InsertItem(handle, u"", kClosedFolderImage, nullptr, 0);
    } else {
      Fill(handle, depth - 1);
    }
  }
}

void FileBrowserTree::Expand(intptr_t item, intptr_t selected) {
  Record* record = RecordOf(item);
  if (record == nullptr) return;
  ui::WindowSystem& system = state_.system;
  if (record->folder) Fill(item, 1);
  system.SendMessage(tree_, ui::TVM_EXPAND, ui::TVE_EXPAND, item);
  if (FirstChild(item) != 0) {
    SetImages(item, kOpenFolderImage, kOpenFolderImage);
    if (item == selected) ShowKeyText(true);
    return;
  }
  if (!record->folder) return;
  if (item != selected) {
    SetImages(item, kClosedFolderImage, kClosedFolderImage);
  } else if (SelectedImage(item) == kClosedFolderImage) {
    // An empty folder has nothing to show open: its look and the key flip at each activation.
    SetImages(item, kClosedFolderImage, kOpenFolderImage);
    ShowKeyText(true);
  } else {
    SetImages(item, kClosedFolderImage, kClosedFolderImage);
    ShowKeyText(false);
  }
}

void FileBrowserTree::Activate(intptr_t item) {
  Record* record = RecordOf(item);
  if (record == nullptr) return;
  const intptr_t selected = Selected();
  if (IsExpanded(item) && FirstChild(item) != 0) {
    state_.system.SendMessage(tree_, ui::TVM_EXPAND, ui::TVE_COLLAPSE, item);
    SetImages(item, kClosedFolderImage, kClosedFolderImage);
    if (item == selected) ShowKeyText(false);
  } else {
    Expand(item, selected);
  }
  record = RecordOf(item);
  if (record != nullptr && item == selected && !record->folder) {
    selected_path_ = record->path;
    state_.system.PostMessage(dialog_, ui::WM_COMMAND, ui::IDOK, 0);
  }
}

void FileBrowserTree::PrepareEnter() {
  const intptr_t selected = Selected();
  Record* record = RecordOf(selected);
  if (record == nullptr) {
    enter_state_ = false;
    return;
  }
  if (record->folder && !IsExpanded(selected)) Fill(selected, 1);
  if (FirstChild(selected) == 0 && SelectedImage(selected) < kDocumentImage) {
    enter_state_ = true;
    Expand(selected, selected);
  } else {
    enter_state_ = false;
  }
}

void FileBrowserTree::RefreshKeyText() {
  const intptr_t selected = Selected();
  ShowKeyText(selected != 0 && IsExpanded(selected) && FirstChild(selected) != 0);
}

void FileBrowserTree::ShowKeyText(bool close) {
  const ui::Hwnd bar = ui::SHFindMenuBar(state_.shell, dialog_);
  if (!bar) return;
  std::u16string text = close ? close_text_ : open_text_;
  ui::TbButtonInfo info;
  info.dwMask = ui::TBIF_BYINDEX | ui::TBIF_TEXT;
  info.pszText = text.data();
  state_.system.SendMessage(bar, ui::TB_SETBUTTONINFO, static_cast<uintptr_t>(key_index_),
                            reinterpret_cast<intptr_t>(&info));
}

FileBrowserTree::Record* FileBrowserTree::RecordOf(intptr_t item) const {
  const auto found = records_.find(item);
  return found == records_.end() ? nullptr : found->second.get();
}

intptr_t FileBrowserTree::Selected() const {
  return state_.system.SendMessage(tree_, ui::TVM_GETNEXTITEM, ui::TVGN_CARET, 0);
}

intptr_t FileBrowserTree::FirstChild(intptr_t item) const {
  return state_.system.SendMessage(tree_, ui::TVM_GETNEXTITEM, ui::TVGN_CHILD, item);
}

intptr_t FileBrowserTree::NextSibling(intptr_t item) const {
  return state_.system.SendMessage(tree_, ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, item);
}

bool FileBrowserTree::IsExpanded(intptr_t item) const {
  ui::TvItem query;
  query.mask = ui::TVIF_STATE;
  query.hItem = item;
  query.stateMask = ui::TVIS_EXPANDED;
  return state_.system.SendMessage(tree_, ui::TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&query)) != 0 &&
         (query.state & ui::TVIS_EXPANDED) != 0;
}

int FileBrowserTree::SelectedImage(intptr_t item) const {
  ui::TvItem query;
  query.mask = ui::TVIF_SELECTEDIMAGE;
  query.hItem = item;
  state_.system.SendMessage(tree_, ui::TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&query));
  return query.iSelectedImage;
}

void FileBrowserTree::SetImages(intptr_t item, int image, int selected_image) {
  ui::TvItem change;
  change.mask = ui::TVIF_IMAGE | ui::TVIF_SELECTEDIMAGE;
  change.hItem = item;
  change.iImage = image;
  change.iSelectedImage = selected_image;
  state_.system.SendMessage(tree_, ui::TVM_SETITEM, 0, reinterpret_cast<intptr_t>(&change));
}

intptr_t FileBrowserTree::TreeProc(ui::WindowSystem& system, ui::Hwnd tree, const ui::Msg& msg) {
  auto* self = static_cast<FileBrowserTree*>(system.GetUserData(tree));
  if (self == nullptr || self->tree_ != tree) return ui::TreeViewProc(system, tree, msg);
  return self->Handle(msg);
}

intptr_t FileBrowserTree::Handle(const ui::Msg& msg) {
  ui::WindowSystem& system = state_.system;
  const auto pass_on = [&] { return system.CallWindowProc(replaced_, tree_, msg); };
  const auto key = static_cast<uint32_t>(msg.wParam);
  const bool arrow_or_enter = key == ui::VK_RETURN || key == ui::VK_LEFT || key == ui::VK_RIGHT ||
                              key == ui::VK_UP || key == ui::VK_DOWN;
  switch (msg.id) {
    case ui::WM_GETDLGCODE:
      if (key == ui::VK_RETURN || key == ui::VK_LEFT || key == ui::VK_RIGHT) {
        return pass_on() | ui::DLGC_WANTARROWS | ui::DLGC_WANTALLKEYS;
      }
      return pass_on();
    case ui::WM_KEYDOWN: {
      const intptr_t selected = Selected();
      switch (key) {
        case ui::VK_RETURN:
          if (state_.platform == kPlatformPocketPC) {
            system.SendMessage(tree_, kPrepareEnterMessage);
            if (!enter_state_) system.PostMessage(tree_, kActivateMessage, 1);
          } else {
            system.PostMessage(tree_, kActivateMessage, 1);
          }
          return kHandled;
        case ui::VK_LEFT:
          if (selected != 0 && IsExpanded(selected) && FirstChild(selected) != 0) {
            system.SendMessage(tree_, ui::TVM_EXPAND, ui::TVE_COLLAPSE, selected);
            SetImages(selected, kClosedFolderImage, kClosedFolderImage);
            ShowKeyText(false);
            return kHandled;
          }
          system.PostMessage(tree_, kRefreshKeyMessage);
          return pass_on();
        case ui::VK_UP:
        case ui::VK_DOWN:
          system.PostMessage(tree_, kRefreshKeyMessage);
          return pass_on();
        case ui::VK_RIGHT: {
          Record* record = RecordOf(selected);
          if (record == nullptr || !record->folder || IsExpanded(selected)) {
            system.PostMessage(tree_, kRefreshKeyMessage);
            return pass_on();
          }
          Fill(selected, 1);
          if (FirstChild(selected) == 0) {
            system.PostMessage(tree_, kRefreshKeyMessage);
            return pass_on();
          }
          system.SendMessage(tree_, ui::TVM_EXPAND, ui::TVE_EXPAND, selected);
          SetImages(selected, kOpenFolderImage, kOpenFolderImage);
          system.SendMessage(tree_, ui::TVM_SELECTITEM, ui::TVGN_CARET, selected);
          ShowKeyText(true);
          return kHandled;
        }
        default:
          return pass_on();
      }
    }
    case ui::WM_KEYUP:
      return arrow_or_enter ? kHandled : pass_on();
    case ui::WM_CHAR:
      return key == ui::VK_RETURN ? kHandled : pass_on();
    case ui::WM_LBUTTONDBLCLK:
      return kHandled;
    case ui::WM_LBUTTONDOWN: {
      ui::TvHitTestInfo hit;
      hit.pt = ui::PointFromParam(msg.lParam);
      system.SendMessage(tree_, ui::TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&hit));
      if (hit.hItem != 0 && (hit.flags & ui::TVHT_ONITEMBUTTON) != 0) {
        system.PostMessage(tree_, kActivateMessage, 0);
        return kHandled;
      }
      return pass_on();
    }
    case kActivateMessage: {
      intptr_t item = 0;
      if (msg.wParam == 1) {
        item = Selected();
      } else {
        ui::TvHitTestInfo hit;
        hit.pt = system.ScreenToClient(tree_, system.GetMessagePos());
        item = system.SendMessage(tree_, ui::TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&hit));
      }
      if (item != 0) Activate(item);
      return kHandled;
    }
    case kRefreshKeyMessage:
      RefreshKeyText();
      return kHandled;
    case kPrepareEnterMessage:
      PrepareEnter();
      return kHandled;
    case kTreeNotifyMessage: {
      const auto* header = reinterpret_cast<const ui::NmHdr*>(msg.lParam);
      if (header == nullptr) return kHandled;
      if (header->code == ui::TVN_SELCHANGED) {
        const intptr_t selected = Selected();
        const Record* record = RecordOf(selected);
        if (record != nullptr && record->folder) {
          const bool open = IsExpanded(selected) && FirstChild(selected) != 0;
          SetImages(selected, open ? kOpenFolderImage : kClosedFolderImage,
                    open ? kOpenFolderImage : kClosedFolderImage);
        }
        RefreshKeyText();
        return kHandled;
      }
      if (header->code == ui::NM_CLICK) {
        system.PostMessage(tree_, kActivateMessage, 0);
        return kHandled;
      }
      return pass_on();
    }
    default:
      return pass_on();
  }
}

}  // namespace scryva::app
