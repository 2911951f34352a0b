#include "viewer/menus/menu_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_scope.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/session/menu_node.h"
#include "viewer/strings/ui_strings.h"

namespace scryva::testing {
namespace {

class FakeView final : public DocumentView {
 public:
  explicit FakeView(ViewMenuFacts facts) : facts_(facts) {}
  ViewMenuFacts MenuFacts() const override { return facts_; }

 private:
  ViewMenuFacts facts_;
};

// Documents are opaque to the session: a stand-in held by address and never destroyed.
char document_storage;

std::vector<uint32_t> Commands(const MenuNode* first) {
  std::vector<uint32_t> commands;
  for (const MenuNode* node = first; node != nullptr; node = node->next_sibling) {
    commands.push_back(node->command);
  }
  return commands;
}

class MenuTreeTest : public ViewerFixture {
 protected:
  void Build() {
    RunInEngine(Engine(), [&] { BuildMenuTree(Session()); });
  }
  void InstallView(const ViewMenuFacts& facts, int32_t pages) {
    Session().document_view.Reset(&Engine(), new FakeView(facts),
                                  [](EngineContext&, DocumentView* v) { delete v; });
    Session().current_document.Reset(
        &Engine(), reinterpret_cast<ViewerDocument*>(&document_storage), nullptr);
    Session().page_count = pages;
  }
  MenuNode* Node(uint32_t command) { return FindMenuNode(Session().menu_root, command); }
};

TEST_F(MenuTreeTest, PocketPcTree) {
  Create(15);
  Build();
  const MenuNode* root = Session().menu_root;
  EXPECT_EQ(Commands(root), (std::vector<uint32_t>{103, 127}));
  EXPECT_EQ(Commands(root->first_child), (std::vector<uint32_t>{104, 111, 114, 121}));
  EXPECT_EQ(Commands(Node(104)->first_child),
            (std::vector<uint32_t>{105, 106, 107, 108, 109, 110}));
  EXPECT_EQ(Commands(Node(111)->first_child), (std::vector<uint32_t>{112, 113}));
  EXPECT_EQ(Commands(Node(114)->first_child),
            (std::vector<uint32_t>{115, 116, 0, 117, 118, 119, 0, 120}));
  EXPECT_EQ(Commands(Node(121)->first_child),
            (std::vector<uint32_t>{122, 123, 124, 125, 126}));
  EXPECT_EQ(Commands(Node(127)->first_child), (std::vector<uint32_t>{128, 132, 133, 102}));
  EXPECT_EQ(Commands(Session().ok_cancel_menu), (std::vector<uint32_t>{134, 135}));
  EXPECT_EQ(Commands(Session().pane_menu), (std::vector<uint32_t>{130, 131}));
  EXPECT_EQ(Commands(Session().search_menu), (std::vector<uint32_t>{101, 135}));
  EXPECT_EQ(Commands(Session().ok_menu), (std::vector<uint32_t>{134}));
  EXPECT_EQ(std::u16string(Session().search_menu->text), u"");
  EXPECT_EQ(std::u16string(Node(105)->text), u"In");
  EXPECT_EQ(Node(105)->key, u'1');
  EXPECT_EQ(Node(113)->key, u'*');
  EXPECT_EQ(std::u16string(Node(133)->text), u"About Orvex Scryva");
  EXPECT_EQ(std::u16string(Node(102)->text), u"Exit");
}

TEST_F(MenuTreeTest, SmartphoneTree) {
  Create(0);
  Build();
  EXPECT_EQ(Commands(Node(104)->first_child), (std::vector<uint32_t>{105, 106, 108, 109, 110}));
  EXPECT_EQ(Commands(Node(114)->first_child),
            (std::vector<uint32_t>{115, 116, 0, 117, 118, 0, 120}));
  EXPECT_EQ(Commands(Node(127)->first_child), (std::vector<uint32_t>{128, 129, 132, 133, 102}));
}

TEST_F(MenuTreeTest, OnePageHasNoGoTo) {
  Create(15);
  Session().page_count = 1;
  Build();
  EXPECT_EQ(Node(121), nullptr);
  EXPECT_EQ(Commands(Session().menu_root->first_child), (std::vector<uint32_t>{104, 111, 114}));
  EXPECT_EQ(ViewerGetPopupItems(Context(), kGoToPopup), nullptr);
  // Every node fits: the largest tree uses all of them.
  Session().page_count = 2;
  Build();
  EXPECT_NE(Node(121), nullptr);
}

TEST_F(MenuTreeTest, WithoutAViewEverythingButFullScreenIsGrayed) {
  Create(15);
  Session().find_next_available = true;
  Build();
  for (uint32_t popup : {kZoomPopup, kFindPopup, kViewPopup, kGoToPopup}) {
    SCOPED_TRACE(popup);
    for (MenuNode* item = ViewerGetPopupItems(Context(), popup); item != nullptr;
         item = item->next_sibling) {
      if (item->command == 0) continue;
      EXPECT_EQ(item->grayed, item->command != 120) << item->command;
      EXPECT_FALSE(item->checked) << item->command;
    }
  }
  Session().full_screen = true;
  ViewerGetPopupItems(Context(), kViewPopup);
  EXPECT_TRUE(Node(120)->checked);
}

TEST_F(MenuTreeTest, PopupStatesFollowTheView) {
  Create(15);
  Build();
  ViewMenuFacts facts;
  facts.current_page = 3;
  facts.layout_mode = 3;
  facts.zoom_mode = 1;
  facts.default_pen_mode = 2;
  facts.can_go_to_next_page = true;
  facts.can_go_to_previous_page = true;
  InstallView(facts, 10);
  ViewerGetPopupItems(Context(), kZoomPopup);
  EXPECT_FALSE(Node(105)->grayed);
  EXPECT_TRUE(Node(107)->checked);
  EXPECT_TRUE(Node(110)->checked);
  EXPECT_FALSE(Node(109)->checked);
  ViewerGetPopupItems(Context(), kViewPopup);
  EXPECT_FALSE(Node(117)->checked);
  EXPECT_TRUE(Node(118)->checked);
  EXPECT_FALSE(Node(118)->grayed);
  ViewerGetPopupItems(Context(), kGoToPopup);
  for (uint32_t item : {122u, 123u, 124u, 125u, 126u}) EXPECT_FALSE(Node(item)->grayed) << item;
  ViewerGetPopupItems(Context(), kFindPopup);
  EXPECT_FALSE(Node(112)->grayed);
  EXPECT_TRUE(Node(113)->grayed);  // no search to continue

  // The last page of a one-page-at-a-time view.
  facts.current_page = 9;
  facts.layout_mode = 0;
  facts.can_go_to_next_page = false;
  InstallView(facts, 10);
  ViewerGetPopupItems(Context(), kGoToPopup);
  EXPECT_TRUE(Node(123)->grayed);
  EXPECT_FALSE(Node(124)->grayed);
  EXPECT_FALSE(Node(125)->grayed);
  EXPECT_TRUE(Node(126)->grayed);
  ViewerGetPopupItems(Context(), kViewPopup);
  EXPECT_TRUE(Node(117)->checked);

  // Bookmarks (mode 0 tree) follows the document's outline.
  EXPECT_EQ(ViewerGetPopupItems(Context(), kToolsPopup), Node(104));
  EXPECT_EQ(ViewerGetPopupItems(Context(), 0), Node(104));
}

TEST_F(MenuTreeTest, BookmarksGrayedWithoutOutline) {
  Create(0);
  Build();
  ViewerGetPopupItems(Context(), kMenuPopup);
  EXPECT_TRUE(Node(129)->grayed);
  Session().has_bookmarks = true;
  EXPECT_EQ(ViewerGetPopupItems(Context(), kMenuPopup), Node(128));
  EXPECT_FALSE(Node(129)->grayed);
}

TEST_F(MenuTreeTest, SwitchLanguageRebuildsAndHandsTheBarOver) {
  Create(15);
  Build();
  host_.log.clear();
  RunInEngine(Engine(), [&] { SwitchLanguage(Session(), 6); });
  EXPECT_EQ(host_.log, std::vector<std::string>{"SetMenuBar 102"});
  EXPECT_EQ(host_.menu_root, Session().menu_root);
  EXPECT_EQ(std::u16string(Node(128)->text), UiString(6, 0));
  EXPECT_NE(std::u16string(Node(128)->text), u"Open");
}

}  // namespace
}  // namespace scryva::testing
