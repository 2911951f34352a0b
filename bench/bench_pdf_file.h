#pragma once
// Generated PDF files for the benchmarks: numbered objects with their cross-reference table.

#include <zlib.h>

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

// A one-page US Letter file whose content stream is Flate-coded, as most pages' content is.
inline std::string FlatePageFile(const std::string& content) {
  uLongf size = compressBound(content.size());
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(content.data()), content.size(), 6);
  packed.resize(size);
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
