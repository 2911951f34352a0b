#include "tests/support/test_pdf_writer.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace scryva::testing {

namespace {

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), data.size(), 9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

void TestPdfWriter::AddObject(int number, std::string body, int generation) {
  pending_[number] = Entry{std::move(body), generation, false};
  if (number > max_number_) max_number_ = number;
}

void TestPdfWriter::AddStream(int number, std::string dictionary, std::string data, bool flate) {
  if (flate) data = Deflate(data);
  // Insert /Length (and /Filter) just inside the dictionary's closing ">>".
  const size_t close = dictionary.rfind(">>");
  if (close == std::string::npos) throw std::invalid_argument("stream dictionary without >>");
  std::string extra = " /Length " + std::to_string(data.size());
  if (flate) extra += " /Filter /FlateDecode";
  dictionary.insert(close, extra + " ");
  AddObject(number, dictionary + "\nstream\n" + data + "\nendstream");
}

void TestPdfWriter::FreeObject(int number, int next_generation) {
  pending_[number] = Entry{"", next_generation, true};
  if (number > max_number_) max_number_ = number;
}

int TestPdfWriter::NextNumber() const { return max_number_ + 1; }

std::vector<int> TestPdfWriter::AddSimpleDocument(int page_count, const std::string& media_box) {
  std::vector<int> pages;
  std::string kids;
  int next = std::max(3, NextNumber());
  for (int i = 0; i < page_count; ++i) {
    const int page = next++;
    const int contents = next++;
    pages.push_back(page);
    kids += std::to_string(page) + " 0 R ";
    AddObject(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(contents) +
                        " 0 R >>");
    AddStream(contents, "<< >>", "");
  }
  AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) +
                   " /MediaBox " + media_box + " >>");
  if (trailer_.empty()) trailer_ = "/Root 1 0 R";
  return pages;
}

void TestPdfWriter::EndSection() {
  if (!header_written_) {
    out_ += prefix_;
    out_ += "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";
    header_written_ = true;
  }
  // File offsets in cross-reference tables are relative to the header.
  const uint64_t base = prefix_.size();
  for (auto& [number, entry] : pending_) {
    if (entry.free) continue;
    offsets_[number] = out_.size() - base;
    out_ += std::to_string(number) + " " + std::to_string(entry.generation) + " obj\n" +
            entry.body + "\nendobj\n";
  }
  const uint64_t xref = out_.size() - base;
  out_ += "xref\n";
  // One subsection per run of consecutive numbers; a first section always covers object 0.
  std::map<int, Entry> section = std::move(pending_);
  pending_.clear();
  if (!previous_xref_) section.emplace(0, Entry{"", 65535, true});
  for (auto it = section.begin(); it != section.end();) {
    auto run_end = it;
    int count = 0;
    while (run_end != section.end() && run_end->first == it->first + count) {
      ++run_end;
      ++count;
    }
    out_ += std::to_string(it->first) + " " + std::to_string(count) + "\n";
    for (; it != run_end; ++it) {
      char line[32];
      if (it->second.free) {
        std::snprintf(line, sizeof line, "%010d %05d f", 0, it->second.generation);
      } else {
        std::snprintf(line, sizeof line, "%010llu %05d n",
                      static_cast<unsigned long long>(offsets_[it->first]), it->second.generation);
      }
      out_ += line + xref_line_end_;
    }
  }
  out_ += "trailer\n<< /Size " + std::to_string(max_number_ + 1) + " " + trailer_;
  if (previous_xref_) out_ += " /Prev " + std::to_string(*previous_xref_);
  out_ += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  previous_xref_ = xref;
}

std::string TestPdfWriter::Finish() {
  if (!pending_.empty() || !header_written_) EndSection();
  return out_;
}

void TestPdfWriter::WriteTo(const std::string& path) {
  const std::string bytes = Finish();
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

uint64_t TestPdfWriter::OffsetOf(int number) const { return offsets_.at(number) + prefix_.size(); }

void WriteOnePagePdf(const std::string& path, const std::string& media_box,
                     const std::string& content) {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + media_box +
                          " /Contents 4 0 R >>");
  writer.AddStream(4, "<<>>", content);
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path);
}

}  // namespace scryva::testing
