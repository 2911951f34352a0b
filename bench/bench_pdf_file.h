#pragma once
// Generated PDF files for the benchmarks: numbered objects with their cross-reference table.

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

}  // namespace scryva::bench
