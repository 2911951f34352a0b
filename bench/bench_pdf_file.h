#pragma once
// Generated PDF files for the benchmarks (and for tests that need the same files): numbered
// objects with their cross-reference table or stream, plainly or in one object stream.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scryva::bench {

// A file of `objects[1..]` (entry 0 is unused), object 1 the catalog, with a classic
// cross-reference table and trailer.
inline std::string AssemblePdfObjects(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets(objects.size(), 0);
  for (size_t n = 1; n < objects.size(); ++n) {
    offsets[n] = out.size();
    out += std::to_string(n) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
  char entry[24];
  for (size_t n = 1; n < objects.size(); ++n) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
    out += entry;
  }
  return out + "trailer\n<< /Size " + std::to_string(objects.size()) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// `data` Flate-coded at level 6.
inline std::string FlateCoded(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  packed.resize(size);
  return packed;
}

// A file of `objects[1..]` (entry 0 is unused), object 1 the catalog, whose objects numbered
// in `packed` lie in one Flate-coded object stream in that order (streams cannot: they stay
// in the file with the others), with a cross-reference stream.
inline std::string AssembleObjectStreamPdf(const std::vector<std::string>& objects,
                                           const std::vector<int>& packed) {
  const size_t stream_number = objects.size();
  const size_t xref_number = stream_number + 1;
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  // Per object: {type, field 2, field 3} of its cross-reference entry.
  std::vector<std::vector<uint64_t>> entries(xref_number + 1, {0, 0, 0});
  std::vector<bool> in_stream(objects.size(), false);
  std::string pairs;
  std::string bodies;
  for (size_t i = 0; i < packed.size(); ++i) {
    const size_t n = static_cast<size_t>(packed[i]);
    in_stream[n] = true;
    entries[n] = {2, stream_number, i};
    pairs += std::to_string(n) + " " + std::to_string(bodies.size()) + " ";
    bodies += objects[n] + "\n";
  }
  const auto put = [&](size_t n, const std::string& body) {
    entries[n] = {1, out.size(), 0};
    out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  for (size_t n = 1; n < objects.size(); ++n) {
    if (!in_stream[n]) put(n, objects[n]);
  }
  const std::string data = FlateCoded(pairs + bodies);
  put(stream_number, "<< /Type /ObjStm /N " + std::to_string(packed.size()) + " /First " +
                         std::to_string(pairs.size()) + " /Filter /FlateDecode /Length " +
                         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  const size_t xref = out.size();
  entries[xref_number] = {1, xref, 0};
  std::string table;
  for (const std::vector<uint64_t>& entry : entries) {
    table += static_cast<char>(entry[0]);
    for (int byte = 3; byte >= 0; --byte) table += static_cast<char>((entry[1] >> (8 * byte)) & 0xFF);
    for (int byte = 3; byte >= 0; --byte) table += static_cast<char>((entry[2] >> (8 * byte)) & 0xFF);
  }
  out += std::to_string(xref_number) + " 0 obj\n<< /Type /XRef /Size " +
         std::to_string(xref_number + 1) + " /W [1 4 4] /Root 1 0 R /Length " +
         std::to_string(table.size()) + " >>\nstream\n" + table + "\nendstream\nendobj\n";
  return out + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A one-page US Letter file whose content stream is Flate-coded, as most pages' content is.
inline std::string FlatePageFile(const std::string& content) {
  const std::string packed = FlateCoded(content);
  return AssemblePdfObjects({
      "",
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
      "<< /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" +
          packed + "\nendstream",
  });
}

}  // namespace scryva::bench
