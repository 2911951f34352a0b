#pragma once
// The corpus's manifest as the benchmarks read it.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scryva::bench {

// The files of CORPUS/MANIFEST.tsv that open without a password, in its order.
inline std::vector<std::string> UnencryptedManifestFiles(const std::string& corpus) {
  std::vector<std::string> files;
  std::ifstream manifest(corpus + "/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, bytes, password;
    std::getline(fields, name, '\t');
    std::getline(fields, bytes, '\t');
    std::getline(fields, password, '\t');
    if (password.empty()) files.push_back(name);
  }
  return files;
}

}  // namespace scryva::bench
