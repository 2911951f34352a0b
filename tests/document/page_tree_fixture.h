#pragma once
// Small page trees written with the test PDF writer: the catalog is object 1 and names the
// root Pages node 2; the test gives every other object.

#include <string>
#include <utility>
#include <vector>

#include "document/page_tree.h"
#include "tests/pdf/objects/document_test_support.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

using ObjectList = std::vector<std::pair<int, std::string>>;

inline std::string WriteTree(const ObjectList& objects,
                             const std::string& catalog = "<< /Type /Catalog /Pages 2 0 R >>") {
  TestPdfWriter writer;
  writer.AddObject(1, catalog);
  for (const auto& [number, body] : objects) writer.AddObject(number, body);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

inline std::string RefText(const ObjectRef& reference) {
  return std::to_string(reference.number) + " " + std::to_string(reference.generation);
}

}  // namespace scryva::testing
