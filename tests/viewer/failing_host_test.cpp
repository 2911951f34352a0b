// A host whose factories answer null and whose operations all throw: every viewer entry ends
// with its plain result (null, 0, no dialog, "no") and nothing leaks or crashes.

#include <gtest/gtest.h>

#include "runtime/try_frame.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/pages/view_surface.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/time_slice_timer.h"
#include "viewer/window/window_operations.h"

namespace scryva::testing {
namespace {

class FailingHostTest : public ViewerFixture {};

TEST_F(FailingHostTest, EveryEntryEndsWithItsPlainResult) {
  Create(15);
  // Windows and images made while the host still worked.
  ViewerSession& s = Session();
  s.windows[kMainWindow] = host_.CreateViewerWindow(nullptr, false);
  s.windows[kDocumentWindow] = host_.CreateViewerWindow(s.windows[kMainWindow], true);
  s.windows[kPaneToggleButton] = host_.CreateButtonWindow(s.windows[kMainWindow]);
  s.button_images[0].normal = host_.CreateOffscreenBitmap(11, 12);
  s.windows[kPaneToggleButton]->SetViewerButtonImage(&s.button_images[0]);
  BuildMenuTree(s);

  host_.factories_fail = true;
  host_.operations_throw = ErrorRecord{"x", 7, 0};
  host_.modal_context = nullptr;

  EXPECT_NE(ViewerGetPopupItems(Context(), kZoomPopup), nullptr);
  EXPECT_EQ(ViewerDrawButton(Context(), s.windows[kPaneToggleButton], 0), 0);
  ViewerOnControlFocus(Context(), s.windows[kDocumentWindow]);
  ViewerRestoreFocus(Context());
  ViewerBeginModalUi(Context());
  ViewerEndModalUi(Context());
  ViewerSetBackground(Context(), true);
  ViewerTrimCaches(Context());
  SetFullScreenState(s, true);

  // Calls made by the viewer's own code report the host's error to their caller.
  const auto error = TryRun(Engine(), [&] { ShowLocalizedMessage(s, 58); });
  ASSERT_TRUE(error.has_value());
  EXPECT_STREQ(error->domain, "x");
  EXPECT_ENGINE_ERROR(Engine(), ViewSurface(Engine(), host_, 10, 10), "x", 7);

  // A task started now gets no timer; its slices come from the drive loops.
  bool ran = false;
  TaskHandle task = StartFunctionTask(Engine(), [&](EngineContext&) { ran = true; });
  EXPECT_EQ(s.time_slice_timer, nullptr);
  task.Destroy();

  Destroy();
  host_.operations_throw.reset();
  host_.factories_fail = false;
}

}  // namespace
}  // namespace scryva::testing
