#include "viewer/commands/navigation_dialogs.h"

#include <algorithm>

#include "runtime/fixed.h"
#include "runtime/utf16_text.h"
#include "viewer/commands/dialog_pass.h"
#include "viewer/host/go_to_page_dialog.h"
#include "viewer/host/host_window.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host/zoom_dialog.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/window/window_operations.h"

namespace scryva {
namespace {

constexpr int32_t kGoToPromptKey = 1601;
constexpr int32_t kGoToTotalLabelKey = 1602;
constexpr int32_t kGoToCountKey = 1603;
constexpr int32_t kGoToCurrentKey = 1604;
constexpr int32_t kZoomLabelKey = 1501;
// Room for any 32-bit number with its sign and terminator.
constexpr int kNumberCapacity = 25;

using GoToPagePass = DialogPass<GoToPageDialog, &ViewerHost::DestroyGoToPageDialog>;
using ZoomPass = DialogPass<ZoomDialog, &ViewerHost::DestroyZoomDialog>;

// The message for a typed number outside the document, or 0 when it is a page. The number
// is compared unsigned: a saturated 0xFFFFFFFF is too large, not negative.
int32_t PageNumberMessage(uint32_t number, int32_t page_count) {
  if (number < 1) return kStrPageNumberNotPositive;
  if (number > static_cast<uint32_t>(std::max(page_count, 0))) return kStrPageNumberTooLarge;
  return 0;
}

// The field shows the page it showed before the edit.
void RestorePageNumberField(ViewerSession& session) {
  session.page_number_refresh_forced = true;
  UpdatePageNumberControl(session, session.shown_page, session.current_zoom);
}

}  // namespace

void RunGoToPageDialog(ViewerSession& session) {
  for (;;) {
    // Read afresh on every pass: the document may have been closed while a dialog ran.
    RenderedDocumentView* view = SessionDocumentView(session);
    if (view == nullptr || session.current_document.Get() == nullptr) return;
    const int32_t page_count = view->State().Table().PageCount();
    GoToPageDialog* dialog = session.Host().CreateGoToPageDialog();
    if (dialog == nullptr) return;
    GoToPagePass pass(session, dialog);
    char16_t count_text[kNumberCapacity];
    char16_t current_text[kNumberCapacity];
    FormatIntUtf16(count_text, page_count, kNumberCapacity);
    FormatIntUtf16(current_text, session.shown_page + 1, kNumberCapacity);
    dialog->SetTitle(session.product_name);
    dialog->SetString(kGoToPromptKey, UiString(session.language_index, kStrEnterPageNumber));
    dialog->SetString(kGoToTotalLabelKey, UiString(session.language_index, kStrTotalPages));
    dialog->SetString(kGoToCountKey, count_text);
    dialog->SetString(kGoToCurrentKey, current_text);
    // Cancel beside OK, as the other dialogs with a text field have: on a Smartphone a
    // dialog with OK alone could only be left with a valid page number.
    dialog->SetSoftKeyMenu(session.ok_cancel_menu);
    if (pass.Run() != kDialogOk) return;
    const uint32_t number = ParseDecimalUtf16(dialog->Value());
    view = SessionDocumentView(session);
    if (view == nullptr) return;
    const int32_t message = PageNumberMessage(number, view->State().Table().PageCount());
    if (message == 0) {
      PostGoToPage(*view, static_cast<int32_t>(number - 1));
      return;
    }
    ShowLocalizedMessage(session, message);
  }
}

void GoToEnteredPage(ViewerSession& session, HostWindow* control) {
  RenderedDocumentView* view = SessionDocumentView(session);
  if (view == nullptr || session.current_document.Get() == nullptr) return;
  if (control == nullptr || control != session.Window(kPageNumberEdit)) return;
  const uint32_t number = ParseDecimalUtf16(control->GetText());
  const int32_t message = PageNumberMessage(number, view->State().Table().PageCount());
  if (message != 0) {
    ShowLocalizedMessage(session, message);
    RestorePageNumberField(session);
    return;
  }
  const auto page = static_cast<int32_t>(number - 1);
  // The field may have been edited into another form of the same number.
  if (page == session.shown_page) RestorePageNumberField(session);
  PostGoToPage(*view, page);
  if (HostWindow* document = session.Window(kDocumentWindow)) document->Focus();
}

int32_t ZoomPercent(int32_t scale) {
  const int64_t hundred = int64_t{scale} * 100;
  const int64_t percent = hundred < 0x7FFF8000 ? (hundred + 0x8000) >> 16 : 32'768;
  return percent <= 0 ? 1 : static_cast<int32_t>(percent);
}

int32_t ZoomPresetIndex(int32_t percent) {
  const auto* found = std::lower_bound(kZoomPresets.begin(), kZoomPresets.end(), percent);
  int32_t index = found == kZoomPresets.end() ? static_cast<int32_t>(kZoomPresets.size()) - 1
                                              : static_cast<int32_t>(found - kZoomPresets.begin());
  if (index > 0) {
    const int64_t above = int64_t{kZoomPresets[index]} - percent;
    const int64_t below = int64_t{percent} - kZoomPresets[index - 1];
    if (above > below) --index;
  }
  return index;
}

void RunZoomDialog(ViewerSession& session) {
  if (SessionDocumentView(session) == nullptr) return;
  ZoomDialog* dialog = session.Host().CreateZoomDialog();
  if (dialog == nullptr) return;
  ZoomPass pass(session, dialog);
  dialog->SetTitle(session.product_name);
  dialog->SetString(kZoomLabelKey, UiString(session.language_index, kStrCurrentZoom));
  dialog->SetSoftKeyMenu(session.ok_menu);
  const int32_t percent = ZoomPercent(session.current_zoom);
  dialog->SetValues(static_cast<int32_t>(kZoomPresets.size()), kZoomPresets.data(),
                    ZoomPresetIndex(percent), percent);
  if (pass.Run() != kDialogOk) return;
  const int32_t value = std::max(dialog->Value(), 1);
  // The document may have been closed while the dialog ran.
  if (RenderedDocumentView* view = SessionDocumentView(session)) {
    PostSetZoomMode(*view, 0, FixedDiv64(value, 100));
  }
}

}  // namespace scryva
