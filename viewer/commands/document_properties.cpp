#include "viewer/commands/document_properties.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/pdf_text_string.h"
#include "runtime/task_handle.h"
#include "runtime/try_frame.h"
#include "viewer/document/viewer_document.h"
#include "viewer/host/properties_dialog.h"
#include "viewer/host/viewer_host.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"

namespace scryva {
namespace {

struct InfoField {
  const char* key;
  int32_t label_key;
  int32_t label_string;
  int32_t value_key;
};

// Name, Subject, Author, Keywords and Modified, in the dialog's order.
constexpr std::array<InfoField, 5> kInfoFields{{
    {"Title", 1401, 39, 1402},
    {"Subject", 1403, 41, 1404},
    {"Author", 1405, 40, 1406},
    {"Keywords", 1407, 42, 1408},
    {"ModDate", 1409, 44, 1410},
}};
constexpr size_t kValueUnits = 256;

// The part of a date that comes before each separator, counted from the date's first digit.
// The zone's colon separates its hours from its minutes, so it is written only when minutes
// follow: a UTC date ends in a bare "Z".
struct DatePart {
  size_t index;
  size_t count;
  char16_t separator;
  bool separator_needs_next = false;
};
constexpr std::array<DatePart, 8> kDateParts{{
    {0, 4, u'/'}, {4, 2, u'/'}, {6, 2, u' '}, {8, 2, u':'},
    {10, 2, u':'}, {12, 2, u' '}, {14, 3, u':', true}, {18, 2, 0},
}};
// Room for every part and separator of a date and a NUL, with a margin as the dialog had it.
constexpr size_t kSmallestDateCapacity = 30;

// The dialog's value set on the main task: host drawing never runs on a task's stack.
void SetDialogValue(EngineContext& ctx, PropertiesDialog& dialog, int32_t key,
                    const char16_t* text) {
  CallOnMainTask(ctx, [&] { dialog.SetString(key, text); });
}

}  // namespace

void FormatPdfDate(char16_t* text, size_t capacity) {
  if (text == nullptr) return;
  if (capacity < kSmallestDateCapacity) {
    if (capacity != 0) text[0] = 0;
    return;
  }
  size_t length = 0;
  while (length < capacity && text[length] != 0) ++length;
  // Real dates often leave the prefix out; the digits then start at once.
  const size_t start = length >= 2 && text[0] == u'D' && text[1] == u':' ? 2 : 0;
  std::array<char16_t, kSmallestDateCapacity> out{};
  size_t n = 0;
  for (size_t p = 0; p < kDateParts.size(); ++p) {
    const DatePart& part = kDateParts[p];
    const size_t index = start + part.index;
    if (index >= length) break;
    for (size_t i = index; i < index + part.count && i < length; ++i) out[n++] = text[i];
    const bool next_follows = p + 1 < kDateParts.size() && start + kDateParts[p + 1].index < length;
    if (part.separator != 0 && (!part.separator_needs_next || next_follows)) {
      out[n++] = part.separator;
    }
  }
  for (size_t i = 0; i < n; ++i) text[i] = out[i];
  text[n] = 0;
}

PropertiesTask::PropertiesTask(EngineContext& ctx, PropertiesDialog* dialog,
                               ViewerSession& session)
    : Task(ctx, kArenaBlockSize, kArenaLargeThreshold, kStackSize),
      dialog_(dialog),
      session_(session) {}

void PropertiesTask::Run(EngineContext& ctx) {
  if (dialog_ == nullptr) return;
  ViewerBeginBusy(session_, false);
  // The period ends here whatever ended the reading, a cancellation included: the dialog
  // cannot know whether the task ever began one.
  std::optional<ErrorRecord> error = TryRun(ctx, [&] { DocumentInfoTask(session_, *dialog_); });
  const std::optional<ErrorRecord> ending = TryRun(ctx, [&] { ViewerEndBusy(session_, false); });
  if (!error) error = ending;
  if (error) ThrowError(ctx, *error);
}

void DocumentInfoTask(ViewerSession& session, PropertiesDialog& dialog) {
  EngineContext& ctx = session.Engine();
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    ViewerDocument* document = session.current_document.Get();
    if (document == nullptr || document->Pdf() == nullptr) return;
    const PdfObject info = document->Pdf()->GetTrailer().Get("Info");
    if (info.Type() != kValueDictionary) return;
    for (const InfoField& field : kInfoFields) {
      std::array<char16_t, kValueUnits> value{};
      const PdfObject entry = info.Get(field.key);
      if (entry.Type() == kValueString) {
        // Shown as the bookmark tree shows titles: a value is one line, so its line breaks,
        // tabs and other control codes read as spaces, never as boxes of missing glyphs.
        const std::string_view bytes = entry.StringBytes();
        TextStringToDisplayUtf16(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), value);
        if (std::string_view(field.key) == "ModDate") FormatPdfDate(value.data(), value.size());
      }
      SetDialogValue(ctx, dialog, field.value_key, value.data());
    }
  });
  if (error && error->IsRuntime(kCancelled)) ThrowError(ctx, *error);
}

void RunDetailsDialog(ViewerSession& session) {
  ViewerHost& host = session.Host();
  PropertiesDialog* dialog = host.CreatePropertiesDialog();
  if (dialog == nullptr) return;
  struct Pass {
    ViewerSession& session;
    PropertiesDialog* dialog;
    // The task goes before its dialog: an unfinished one is cancelled and ends its own busy
    // period.
    ~Pass() {
      if (session.running_dialog == dialog) session.running_dialog = nullptr;
      session.properties_task.Destroy();
      session.Host().DestroyPropertiesDialog(dialog);
    }
  } pass{session, dialog};
  dialog->SetTitle(session.product_name);
  for (const InfoField& field : kInfoFields) {
    dialog->SetString(field.label_key, UiString(session.language_index, field.label_string));
    dialog->SetString(field.value_key, u"...");
  }
  dialog->SetSoftKeyMenu(session.ok_menu);
  session.properties_task = MakeTask<PropertiesTask>(session.Engine(), dialog, session);
  session.properties_task.Start();
  session.running_dialog = dialog;
  dialog->Run();
  session.running_dialog = nullptr;
}

}  // namespace scryva
