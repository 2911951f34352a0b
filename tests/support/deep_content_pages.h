#pragma once
// One-page documents that nest one construct deep, and their flat twins: the same pixels and
// the same text without the depth. Every page shows the word "needle" after its deep part,
// so that Find must read past it.

#include <string>

#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

enum class DeepKind {
  kClips,   // whole-page clips without q/Q, each applied by a tiny white fill
  kStates,  // nested q ... Q around a line of text
  kForms,   // forms that each draw one mark and then the next form
};

inline const char* DeepKindName(DeepKind kind) {
  switch (kind) {
    case DeepKind::kClips: return "clips";
    case DeepKind::kStates: return "states";
    case DeepKind::kForms: return "forms";
  }
  return "";
}

inline std::string DeepPageLine(const std::string& text, int y) {
  return "BT /F1 24 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
}

// A blue mark of the forms page: the marks of 2,000 forms fill a grid of 50 columns.
inline std::string DeepPageMark(int index) {
  return "0 0 1 rg " + std::to_string(20 + (index % 50) * 11) + " " +
         std::to_string(60 + (index / 50) * 10) + " 6 6 re f\n";
}

// The page `depth` levels deep, or its flat twin (`flat`).
inline std::string WriteDeepContentDocument(DeepKind kind, int depth, bool flat) {
  TestPdfWriter writer;
  std::string content;
  std::string xobjects;
  std::string repeated;
  switch (kind) {
    case DeepKind::kClips:
      // Each tiny fill ends the look-ahead that would fold the clips into one.
      if (!flat) {
        for (int i = 0; i < depth; ++i) repeated += "0 0 612 792 re W n 0 0 .01 .01 re f\n";
        content = "1 g\n" + repeated;
      }
      content += "0 0 1 rg 150 250 300 300 re f\n0 g\n" + DeepPageLine("needle after clips", 680);
      break;
    case DeepKind::kStates:
      for (int i = 0; i < (flat ? 0 : depth); ++i) {
        content += "q\n";
        repeated += "Q\n";
      }
      content += "0 0 1 rg 150 250 300 300 re f\n0 g\n" + DeepPageLine("deep words", 680);
      content += repeated;
      content += DeepPageLine("needle after states", 620);
      break;
    case DeepKind::kForms:
      if (flat) {
        for (int i = 0; i < depth; ++i) content += DeepPageMark(i);
      } else {
        content = "/X Do\n";
        for (int i = 0; i < depth; ++i) {
          const bool last = i + 1 == depth;
          const std::string resources =
              last ? "" : " /Resources << /XObject << /X " + std::to_string(101 + i) + " 0 R >> >>";
          writer.AddStream(100 + i, "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792]" +
                                        resources + " >>",
                           DeepPageMark(i) + (last ? "" : "/X Do\n"));
        }
        xobjects = " /XObject << /X 100 0 R >>";
      }
      content += "0 g\n" + DeepPageLine("needle after forms", 680);
      break;
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                      "<< /Font << /F1 5 0 R >>" + xobjects + " >> /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

}  // namespace scryva::testing
