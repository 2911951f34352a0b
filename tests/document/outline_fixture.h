#pragma once
// Outline files written with the test PDF writer, and the outline task run over them with the
// recording bookmark tree. The catalog is object 1 with a one-page tree (2, 3) and Outlines
// 4; the test gives the outline's objects.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/outline_task.h"
#include "document/outline_tree_recorder.h"
#include "runtime/drive_loops.h"
#include "runtime/task_handle.h"
#include "tests/document/page_tree_fixture.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/support/test_engine.h"

namespace scryva::testing {

inline std::string WriteOutlineFile(const ObjectList& objects,
                                    const std::string& outlines = "<< /First 10 0 R >>") {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  writer.AddObject(4, outlines);
  for (const auto& [number, body] : objects) writer.AddObject(number, body);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// A literal string of UTF-16BE bytes with the byte-order mark, as a hex string.
inline std::string Utf16Title(const std::u16string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex = "<FEFF";
  for (char16_t unit : text) {
    for (int shift = 12; shift >= 0; shift -= 4) hex.push_back(kDigits[(unit >> shift) & 0xF]);
  }
  return hex + ">";
}

// What one run of the outline task left: the tree operations of each pass, the tree as the
// host shows it and the error that ended the task ("" when none, else "DOMAIN CODE").
struct OutlineRun {
  std::vector<std::string> first_pass;
  std::vector<std::string> second_pass;
  std::string listing;
  std::string error;
};

// Runs the task over `document` into `tree` until it has finished.
inline OutlineRun RunOutlineTask(EngineContext& ctx, PdfDocument& document,
                                 OutlineTreeRecorder& tree) {
  OutlineRun run;
  TaskHandle task = MakeTask<OutlineTask>(ctx, document, tree);
  auto& outline = static_cast<OutlineTask&>(*task);
  task.Start();
  RunTasksUntil(ctx, [&] { return task->IsFinished() || outline.PassesDone() >= 1; });
  run.first_pass = tree.TakeLog();
  RunTasksUntil(ctx, [&] { return task->IsFinished(); });
  EXPECT_TRUE(task->IsFinished());
  run.second_pass = tree.TakeLog();
  run.listing = tree.Listing();
  if (outline.EndError()) {
    run.error = std::string(outline.EndError()->domain) + " " +
                std::to_string(outline.EndError()->code);
  }
  return run;
}

// Opens `bytes` and runs the task with a fresh recorder.
inline OutlineRun RunOutlineTaskOn(EngineContext& ctx, const std::string& bytes) {
  OutlineRun run;
  const std::optional<ErrorRecord> error = CaptureError(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenBytes(ctx, bytes);
    OutlineTreeRecorder tree(ctx);
    run = RunOutlineTask(ctx, *document, tree);
  });
  EXPECT_FALSE(error.has_value()) << "opening raised " << error->code;
  return run;
}

}  // namespace scryva::testing
