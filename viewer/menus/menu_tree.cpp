#include "viewer/menus/menu_tree.h"

#include <initializer_list>

#include "viewer/session/application_entry.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/menu_node.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"

namespace scryva {
namespace {

class MenuBuilder {
 public:
  explicit MenuBuilder(ViewerSession& session) : session_(session) {
    for (MenuNode& node : session_.menu_nodes) node = MenuNode{};
  }

  MenuNode* Item(uint32_t command, int32_t text, char16_t key = 0) {
    MenuNode& node = session_.menu_nodes.at(next_++);
    node.command = command;
    node.text = UiString(session_.language_index, text);
    node.key = key;
    return &node;
  }
  MenuNode* Separator() { return &session_.menu_nodes.at(next_++); }
  // A key whose text is empty.
  MenuNode* BlankKey(uint32_t command) {
    MenuNode* node = Separator();
    node->command = command;
    return node;
  }

  // Links the present nodes (null ones are left out) as siblings; the first of them.
  static MenuNode* Siblings(std::initializer_list<MenuNode*> nodes) {
    MenuNode* first = nullptr;
    MenuNode* last = nullptr;
    for (MenuNode* node : nodes) {
      if (node == nullptr) continue;
      (last != nullptr ? last->next_sibling : first) = node;
      last = node;
    }
    return first;
  }
  static MenuNode* Popup(MenuNode* popup, std::initializer_list<MenuNode*> items) {
    popup->first_child = Siblings(items);
    return popup;
  }

 private:
  ViewerSession& session_;
  size_t next_ = 0;
};

// What the popups' states depend on, read once per popup opening.
struct MenuConditions {
  bool has_view = false;
  bool no_page = true;
  bool one_page = true;
  ViewMenuFacts facts;
};

MenuConditions ReadConditions(const ViewerSession& session) {
  MenuConditions conditions;
  const DocumentView* view = session.document_view.Get();
  conditions.has_view = view != nullptr;
  if (view != nullptr) conditions.facts = view->MenuFacts();
  conditions.no_page = view == nullptr || conditions.facts.current_page == -1;
  conditions.one_page = conditions.no_page || !session.current_document ||
                        session.page_count <= 1;
  return conditions;
}

void SetItem(MenuNode* root, uint32_t command, bool grayed, bool checked = false) {
  if (MenuNode* node = FindMenuNode(root, command)) {
    node->grayed = grayed;
    node->checked = checked;
  }
}

void UpdateZoomPopup(MenuNode* root, const MenuConditions& c) {
  const bool gray = c.no_page;
  const ViewMenuFacts& f = c.facts;
  SetItem(root, 105, gray);
  SetItem(root, 106, gray);
  SetItem(root, 107, gray, c.has_view && f.default_pen_mode == 2);
  SetItem(root, 108, gray);
  SetItem(root, 109, gray, c.has_view && f.zoom_mode == 3);
  SetItem(root, 110, gray, c.has_view && f.zoom_mode == 1);
}

void UpdateFindPopup(MenuNode* root, const ViewerSession& session, const MenuConditions& c) {
  SetItem(root, 112, !c.has_view);
  SetItem(root, 113, !c.has_view || !session.find_next_available);
}

void UpdateViewPopup(MenuNode* root, const ViewerSession& session, const MenuConditions& c) {
  const int32_t layout = c.has_view ? c.facts.layout_mode : -1;
  SetItem(root, 115, c.no_page);
  SetItem(root, 116, c.no_page);
  SetItem(root, 117, c.no_page, layout == 0);
  SetItem(root, 118, c.one_page, !c.one_page && layout == 3);
  SetItem(root, 119, c.no_page, layout == 5);
  SetItem(root, 120, false, session.full_screen);
}

void UpdateGoToPopup(MenuNode* root, const ViewerSession& session, const MenuConditions& c) {
  const bool no_view = !c.has_view;
  const ViewMenuFacts& f = c.facts;
  SetItem(root, 122, no_view || (!f.can_go_to_next_page && !f.can_go_to_previous_page));
  SetItem(root, 123, no_view || !f.can_go_to_next_page);
  SetItem(root, 124, no_view || !f.can_go_to_previous_page);
  SetItem(root, 125, no_view || !(f.current_page > 0));
  SetItem(root, 126, no_view || !(f.current_page < session.page_count - 1));
}

void UpdateBookmarksItem(MenuNode* root, const ViewerSession& session) {
  SetItem(root, 129, !session.has_bookmarks);
}

MenuNode* FirstItemOf(MenuNode* root, uint32_t popup) {
  MenuNode* node = FindMenuNode(root, popup);
  return node != nullptr ? node->first_child : nullptr;
}

}  // namespace

MenuNode* FindMenuNode(MenuNode* root, uint32_t command) {
  for (MenuNode* node = root; node != nullptr; node = node->next_sibling) {
    if (node->command == command) return node;
    if (MenuNode* found = FindMenuNode(node->first_child, command)) return found;
  }
  return nullptr;
}

void BuildMenuTree(ViewerSession& session) {
  MenuBuilder b(session);
  const ViewerModeFlags& mode = session.mode;
  using M = MenuBuilder;

  MenuNode* tools = b.Item(kToolsPopup, kStrTools);
  MenuNode* zoom = M::Popup(
      b.Item(kZoomPopup, kStrZoom),
      {b.Item(105, kStrZoomIn, u'1'), b.Item(106, kStrZoomOut, u'3'),
       mode.large_layout ? b.Item(107, kStrQuickZoom) : nullptr, b.Item(108, kStrZoomTo),
       b.Item(109, kStrFitScreen, u'2'), b.Item(110, kStrFitWidth)});
  MenuNode* find = M::Popup(b.Item(kFindPopup, kStrFind),
                            {b.Item(112, kStrFindText, u'7'), b.Item(113, kStrFindNext, u'*')});
  MenuNode* view = M::Popup(
      b.Item(kViewPopup, kStrView),
      {b.Item(115, kStrRotateRight, u'9'), b.Item(116, kStrRotateLeft, u'8'), b.Separator(),
       b.Item(117, kStrSinglePage), b.Item(118, kStrContinuous),
       mode.reflow ? b.Item(119, kStrReflow) : nullptr, b.Separator(),
       b.Item(120, kStrFullScreen)});
  MenuNode* go_to = nullptr;
  if (session.page_count != 1) {
    go_to = M::Popup(b.Item(kGoToPopup, kStrGoTo),
                     {b.Item(122, kStrPageNumber), b.Item(123, kStrNextPage, u'6'),
                      b.Item(124, kStrPreviousPage, u'4'), b.Item(125, kStrFirstPage),
                      b.Item(126, kStrLastPage)});
  }
  M::Popup(tools, {zoom, find, view, go_to});
  MenuNode* menu = M::Popup(
      b.Item(kMenuPopup, kStrMenu),
      {b.Item(128, kStrOpen), mode.bookmark_pane ? nullptr : b.Item(129, kStrBookmarks),
       b.Item(132, kStrDetails), b.Item(133, kStrAboutProduct), b.Item(102, kStrExit)});
  session.menu_root = M::Siblings({tools, menu});

  session.ok_cancel_menu = M::Siblings({b.Item(134, kStrOk), b.Item(135, kStrCancel)});
  session.pane_menu = M::Siblings({b.Item(130, kStrSelect), b.Item(131, kStrCancel)});
  session.search_menu = M::Siblings({b.BlankKey(101), b.Item(135, kStrCancel)});
  session.ok_menu = b.Item(134, kStrOk);
}

void SwitchLanguage(ViewerSession& session, int32_t language) {
  session.language_index = language;
  BuildMenuTree(session);
  HostCallSetMenuBar(session.Engine(), session.Host(), session.menu_root,
                     session.Window(kMainWindow), kMainMenuBar);
}

MenuNode* ViewerGetPopupItems(ViewerContext& context, uint32_t popup) {
  ViewerSession& session = context.Session();
  MenuNode* root = session.menu_root;
  MenuNode* first = nullptr;
  RunApplicationEntry(session.ctx, [&] {
    if (popup == kToolsPopup) {
      first = FirstItemOf(root, kToolsPopup);
      return;
    }
    const MenuConditions conditions = ReadConditions(session);
    switch (popup) {
      case kZoomPopup: UpdateZoomPopup(root, conditions); break;
      case kFindPopup: UpdateFindPopup(root, session, conditions); break;
      case kViewPopup: UpdateViewPopup(root, session, conditions); break;
      case kGoToPopup: UpdateGoToPopup(root, session, conditions); break;
      case kMenuPopup: UpdateBookmarksItem(root, session); break;
      default:
        UpdateZoomPopup(root, conditions);
        UpdateFindPopup(root, session, conditions);
        UpdateViewPopup(root, session, conditions);
        UpdateGoToPopup(root, session, conditions);
        UpdateBookmarksItem(root, session);
        first = root != nullptr ? root->first_child : nullptr;
        return;
    }
    first = FirstItemOf(root, popup);
  });
  return first;
}

}  // namespace scryva
