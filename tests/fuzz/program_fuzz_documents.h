#pragma once
// The small files the whole-program fuzz target opens: one page of text, many pages of mixed
// sizes and turns, pages under a bookmark tree, and that file again encrypted with RC4 (user
// password "1", so the password prompt comes up). Written once into a scratch folder, which
// is also the file browser's root, so that opening another file reaches them too.

#include <memory>
#include <string>
#include <vector>

#include "tests/support/external_tools.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::fuzz {

inline std::string TextPageContent(int page) {
  const std::string number = std::to_string(page + 1);
  return "BT /F1 14 Tf 40 300 Td (a needle on page " + number + ") Tj 0 -20 Td (" +
         "the quick brown fox jumps over the needle) Tj 0 -20 Td [(nee) -40 (dle) -2000 "
         "(far ) 120 (apart)] TJ ET BT /F1 9 Tf 0 1 -1 0 250 40 Tm (turned needle " + number +
         ") Tj ET 0.8 0 0 rg 30 30 60 40 re f";
}

// Pages of text over one standard font; `boxes` gives each page's MediaBox and turn.
inline void AddTextPages(testing::TestPdfWriter& writer, const std::vector<std::string>& boxes,
                         std::string catalog_extra = "") {
  writer.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string kids;
  int next = 10;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const int page = next++;
    const int content = next++;
    kids += std::to_string(page) + " 0 R ";
    writer.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox " + boxes[i] +
                               " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                               std::to_string(content) + " 0 R >>");
    writer.AddStream(content, "<<>>", TextPageContent(static_cast<int>(i)));
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + ">>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                          std::to_string(boxes.size()) + " >>");
  writer.SetTrailer("/Root 1 0 R");
}

// Three top-level items (the second closed over two children, one with a child of its own)
// pointing at pages 1 to 4 in several destination forms; page objects are 10, 12, 14, 16.
inline void AddOutline(testing::TestPdfWriter& writer) {
  writer.AddObject(4, "<< /Type /Outlines /First 5 0 R /Last 7 0 R /Count 3 >>");
  writer.AddObject(5, "<< /Title (First page) /Parent 4 0 R /Next 6 0 R "
                      "/Dest [10 0 R /XYZ 0 400 2] >>");
  writer.AddObject(6, "<< /Title (Closed part) /Parent 4 0 R /Prev 5 0 R /Next 7 0 R "
                      "/First 8 0 R /Last 9 0 R /Count -2 /Dest [14 0 R /Fit] >>");
  writer.AddObject(7, "<< /Title <FEFF004C0061007300740020D83DDE00> /Parent 4 0 R /Prev 6 0 R "
                      "/A << /S /GoTo /D [16 0 R /FitH 100] >> >>");
  writer.AddObject(8, "<< /Title (Child) /Parent 6 0 R /Next 9 0 R /First 30 0 R /Last 30 0 R "
                      "/Count 1 /Dest [12 0 R /FitR 10 10 100 100] >>");
  writer.AddObject(9, "<< /Title (Second child) /Parent 6 0 R /Prev 8 0 R /Dest [99 0 R /Fit] >>");
  writer.AddObject(30, "<< /Title (Grandchild) /Parent 8 0 R /Dest [16 0 R /XYZ null null 0] >>");
}

struct ProgramFuzzDocuments {
  testing::ScratchDirectory folder;
  std::vector<std::string> paths;
};

inline const ProgramFuzzDocuments& FuzzDocuments() {
  // Kept until the process ends, when the folder goes with it.
  static const std::unique_ptr<ProgramFuzzDocuments> documents = [] {
    auto made = std::make_unique<ProgramFuzzDocuments>();
    const auto write = [&](const std::string& name, testing::TestPdfWriter& writer) {
      writer.WriteTo(made->folder.File(name));
      made->paths.push_back(made->folder.File(name));
    };
    testing::TestPdfWriter one;
    AddTextPages(one, {"[0 0 300 400]"});
    write("one-page.pdf", one);
    testing::TestPdfWriter many;
    AddTextPages(many, {"[0 0 300 400]", "[0 0 600 200] /Rotate 90", "[0 0 20 30]",
                        "[0 0 300 400] /Rotate 180", "[0 0 1400 2000] /Rotate 270",
                        "[10 10 300 400]", "[0 0 300 400]", "[0 0 200 200]",
                        "[0 0 300 400]", "[0 0 300 400] /Rotate 90", "[0 0 300 400]",
                        "[0 0 300 400]"});
    write("many-pages.pdf", many);
    testing::TestPdfWriter outlined;
    AddTextPages(outlined, {"[0 0 300 400]", "[0 0 300 400]", "[0 0 400 300]",
                            "[0 0 300 400]"},
                 "/Outlines 4 0 R /PageMode /UseOutlines ");
    AddOutline(outlined);
    write("outline.pdf", outlined);
    // The encrypted file comes from qpdf; without it the run does with the other three.
    if (testing::ToolAvailable("qpdf")) {
      const std::string encrypted = made->folder.File("rc4.pdf");
      const int status =
          testing::RunCommand("qpdf --allow-weak-crypto --encrypt 1 owner 128 --use-aes=n -- " +
                              testing::ShellQuote(made->folder.File("outline.pdf")) + " " +
                              testing::ShellQuote(encrypted))
              .exit_code;
      if (status == 0) made->paths.push_back(encrypted);
    }
    return made;
  }();
  return *documents;
}

}  // namespace scryva::fuzz
