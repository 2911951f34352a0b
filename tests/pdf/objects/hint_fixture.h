#pragma once
// Hint data written bit by bit, and small linearized files built around it, for the tests of
// the hint tables.

#include <cstdint>
#include <cstdio>
#include <string>

namespace scryva::testing {

// Writes numbers most significant bit first, as the hint tables store them.
class HintBitWriter {
 public:
  void Bits(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.push_back('\0');
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> used_));
      used_ = (used_ + 1) % 8;
    }
  }
  void Align() { used_ = 0; }
  // A field of `width` whole bytes.
  void Field(uint64_t value, int width) {
    Align();
    Bits(value, width * 8);
  }
  void PadTo(size_t offset) {
    Align();
    if (bytes_.size() < offset) bytes_.resize(offset, '\0');
  }
  size_t Size() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int used_ = 0;
};

// A linearized file of small objects around a given primary hint stream: the linearization
// dictionary (object 50), the first-page section, the hint stream (object 51), the first
// page's page object 10, objects 1 to 20, and the main cross-reference table. Offsets are
// written with fixed widths, so that a first pass finds them for the second.
struct LinearizedFixture {
  // What goes into the file.
  std::string hint_data;
  std::string hint_dictionary_extra;  // e.g. "/S 60 /O 90"
  std::string pages_entry = "/N 3";
  std::string h_entry;  // empty: "/H [H0 H1]" from the layout
  int32_t size = 53;    // /Size of the first-page trailer
  size_t tail_padding = 0;
  // When nonzero, the hint data after this many bytes goes into an overflow stream (object
  // 52, after the first page) that the four-element "H" names.
  size_t overflow_split = 0;

  // Where things went.
  int64_t hint_offset = 0;
  int64_t hint_length = 0;
  int64_t overflow_offset = 0;
  int64_t overflow_length = 0;
  int64_t object_one = 0;
  int64_t page_object = 0;  // object 10, "O"
  int64_t first_page_end = 0;  // "E"
  int64_t table = 0;  // "T": the white-space byte before the first entry
  int64_t length = 0;

  std::string Build() {
    std::string out;
    for (int pass = 0; pass < 2; ++pass) out = Write();
    return out;
  }

 private:
  static std::string Number(int64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(value));
    return text;
  }
  static std::string Entry(int64_t offset) { return Number(offset) + " 00000 n \n"; }

  std::string Write() {
    std::string out = "%PDF-1.7\n";
    const int64_t linearization = static_cast<int64_t>(out.size());
    std::string h = "/H [" + Number(hint_offset) + " " + Number(hint_length);
    if (overflow_split > 0) h += " " + Number(overflow_offset) + " " + Number(overflow_length);
    h += "]";
    if (!h_entry.empty()) h = h_entry;
    out += "50 0 obj\n<< /Linearized 1 /L " + Number(length) + " " + h + " /O 10 /E " +
           Number(first_page_end) + " " + pages_entry + " /T " + Number(table) + " >>\nendobj\n";
    const std::string main_placeholder = "MAIN_PREV_";
    out += "xref\n50 3\n" + Entry(linearization) + Entry(hint_offset) + Entry(overflow_offset) +
           "trailer\n<< /Size " +
           std::to_string(size) + " /Root 1 0 R /Prev " + main_placeholder + " >>\n";
    hint_offset = static_cast<int64_t>(out.size());
    const size_t primary = overflow_split > 0 ? overflow_split : hint_data.size();
    out += "51 0 obj\n<< " + hint_dictionary_extra + " /Length " + std::to_string(primary) +
           " >>\nstream\n" + hint_data.substr(0, primary) + "\nendstream\nendobj\n";
    hint_length = static_cast<int64_t>(out.size()) - hint_offset;
    page_object = static_cast<int64_t>(out.size());
    out += "10 0 obj\n<< /Type /Page >>\nendobj\n";
    overflow_offset = static_cast<int64_t>(out.size());
    const std::string rest = hint_data.substr(primary);
    out += "52 0 obj\n<< /Length " + std::to_string(rest.size()) + " >>\nstream\n" + rest +
           "\nendstream\nendobj\n";
    overflow_length = static_cast<int64_t>(out.size()) - overflow_offset;
    first_page_end = static_cast<int64_t>(out.size());
    int64_t offsets[21] = {};
    for (int n = 1; n <= 20; ++n) {
      if (n == 10) continue;  // the first page's page object, written above
      offsets[n] = static_cast<int64_t>(out.size());
      out += std::to_string(n) + " 0 obj\n<< /N " + std::to_string(n) + " >>\nendobj\n";
    }
    object_one = offsets[1];
    const int64_t main = static_cast<int64_t>(out.size());
    out += "xref\n0 21";
    table = static_cast<int64_t>(out.size());
    out += "\n0000000000 65535 f \n";
    for (int n = 1; n <= 20; ++n) out += Entry(n == 10 ? page_object : offsets[n]);
    out += "trailer\n<< /Size 21 /Root 1 0 R >>\n%" + std::string(tail_padding, ' ') +
           "\nstartxref\n" + std::to_string(main) + "\n%%EOF\n";
    out.replace(out.find(main_placeholder), main_placeholder.size(), Number(main));
    length = static_cast<int64_t>(out.size());
    return out;
  }
};

}  // namespace scryva::testing
