#pragma once
// A small writer of PDF files for tests: objects in plain syntax, streams (optionally
// Flate-coded), classic cross-reference tables, incremental updates and deliberate damage.
// Variants that need other structures (object streams, cross-reference streams, linearized or
// encrypted files) are made from its output with qpdf (see tests/support/external_tools.h).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scryva::testing {

class TestPdfWriter {
 public:
  // Bytes written before the "%PDF" header (real files sometimes carry junk there).
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  void SetVersion(std::string version) { version_ = std::move(version); }

  // Object `number` with the given body in PDF syntax, e.g. "<< /Type /Catalog >>".
  void AddObject(int number, std::string body, int generation = 0);
  // A stream object: `dictionary` without /Length (it is added), followed by the data. With
  // `flate`, the data is compressed and /Filter /FlateDecode added.
  void AddStream(int number, std::string dictionary, std::string data, bool flate = false);
  // Marks an object number free in the next section.
  void FreeObject(int number, int next_generation = 1);
  // The next unused object number.
  int NextNumber() const;

  // Convenience: a catalog (object 1) and a page tree (object 2) of `page_count` pages with the
  // given MediaBox, each with an empty content stream. Returns the page object numbers.
  std::vector<int> AddSimpleDocument(int page_count, const std::string& media_box = "[0 0 612 792]");

  // What ends each line of the cross-reference tables after "oooooooooo ggggg n": " \n" (the
  // default) or "\r\n" make the prescribed 20-byte lines; some writers use "\n" or " \r\n".
  void SetXRefLineEnd(std::string line_end) { xref_line_end_ = std::move(line_end); }

  // Entries of the trailer besides /Size and /Prev, e.g. "/Root 1 0 R".
  void SetTrailer(std::string entries) { trailer_ = std::move(entries); }

  // Ends the current section: writes its objects, its cross-reference table and trailer. Later
  // objects form an incremental update whose trailer points back with /Prev.
  void EndSection();

  // The whole file; ends the current section first when it holds anything.
  std::string Finish();
  // Finish and write to `path`.
  void WriteTo(const std::string& path);

  // Offset of an object's "N G obj" line in the file written so far (after Finish).
  uint64_t OffsetOf(int number) const;

 private:
  struct Entry {
    std::string body;
    int generation = 0;
    bool free = false;
  };

  std::string prefix_;
  std::string version_ = "1.7";
  std::string out_;
  bool header_written_ = false;
  std::map<int, Entry> pending_;
  std::map<int, uint64_t> offsets_;
  std::string trailer_;
  std::string xref_line_end_ = " \n";
  std::optional<uint64_t> previous_xref_;
  int max_number_ = 0;
};

// A file of one page: the MediaBox (e.g. "[0 0 300 400]") and the page's content stream.
void WriteOnePagePdf(const std::string& path, const std::string& media_box,
                     const std::string& content);

}  // namespace scryva::testing
