#pragma once
// The menu tree in the current language, the popups' grayed and checked states, and the
// language switch.

#include <cstdint>

namespace scryva {

class ViewerContext;
class ViewerSession;
struct MenuNode;

// Menu-bar identifiers.
inline constexpr int32_t kMainMenuBar = 102;
inline constexpr int32_t kPasswordMenuBar = 103;
inline constexpr int32_t kPaneMenuBar = 104;
inline constexpr int32_t kOkMenuBar = 105;
inline constexpr int32_t kSearchMenuBar = 106;

// Popup identifiers, which are the popups' command numbers.
inline constexpr uint32_t kToolsPopup = 103;
inline constexpr uint32_t kZoomPopup = 104;
inline constexpr uint32_t kFindPopup = 111;
inline constexpr uint32_t kViewPopup = 114;
inline constexpr uint32_t kGoToPopup = 121;
inline constexpr uint32_t kMenuPopup = 127;

// (Re)builds the session's nodes: the main tree (Tools and Menu) and the four soft-key menus.
// "Quick Zoom", "Reflow" and "Bookmarks" follow the mode flags and "Go To" the page count at
// the time of the call.
void BuildMenuTree(ViewerSession& session);

// The language's column from now on; the tree is rebuilt and handed to the host as bar 102.
void SwitchLanguage(ViewerSession& session, int32_t language);

// Application entry as a popup opens: its first item with the grayed and checked states
// brought up to date; null for a popup the tree does not hold. Identifier 103 recomputes
// nothing; an unknown identifier recomputes every popup and answers the Tools popup's items.
MenuNode* ViewerGetPopupItems(ViewerContext& context, uint32_t popup);

// The node with the command below `root` (its siblings included), or null.
MenuNode* FindMenuNode(MenuNode* root, uint32_t command);

}  // namespace scryva
