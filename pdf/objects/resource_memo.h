#pragma once
// What one content run has looked up in its resources (defined with the lookups, in
// resource_lookup.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pdf/objects/pdf_object.h"
#include "runtime/heap_vector.h"

namespace scryva {

// A page of thirty thousand graphics states, each set once, would walk its ExtGState
// dictionary once per name: time quadratic in the page. The memo keeps each category
// dictionary it was asked for and, for a large one, walks it once and indexes its keys by
// hash, so that later names are found in constant time. Answers are exactly DictLookup's:
// the first of equal keys wins, and a dictionary whose walk meets a malformed key is indexed
// only up to it, so names the index lacks are looked up as before (and fail where they
// failed).
//
// The memo holds the dictionaries it keeps, so the values it hands out stay valid, and keeps
// only a few: a scope's lookups touch a handful of categories. Each is allocated when first
// asked for: a chain of nested forms holds a scope per open form, which mostly looks up one.
class ResourceMemo {
 public:
  class Category;

  ResourceMemo() = default;
  ResourceMemo(const ResourceMemo&) = delete;
  ResourceMemo& operator=(const ResourceMemo&) = delete;
  ~ResourceMemo();

  // resources[category], resolved, as the memo keeps it; null when it is missing or null,
  // runtime code 2 when it is not a dictionary. `category` is one of the literal category
  // names (the memo keeps the view). The answer is valid until the next call.
  Category* FindCategory(const PdfObject& resources, std::string_view category);

  // Heap bytes of the kept categories and their indexes.
  size_t MemorySize() const;
  // How many category dictionaries were walked to index them; tests count these walks.
  uint64_t IndexWalks() const { return index_walks_; }

  // Dictionaries with more entries than this are indexed.
  static constexpr size_t kIndexedEntries = 32;
  // Categories kept at once.
  static constexpr size_t kKeptCategories = 8;

  class Category {
   public:
    Category(const PdfObject& resources, std::string_view category, const PdfObject& entries)
        : resources_(resources), category_(category), entries_(entries) {}
    // entries[name] unresolved, as entries.GetUnresolved(name) answers it.
    PdfObject FindUnresolved(std::string_view name) const;
    // The number of the entry FindUnresolved answers with (its place among the entries);
    // empty when the name is missing, or when a malformed key before it leaves its place
    // unknown.
    std::optional<uint32_t> FindEntryNumber(std::string_view name) const;
    // How many entries the dictionary has (its values over two).
    size_t EntryCount() const;
    const PdfObject& Entries() const { return entries_; }

   private:
    friend class ResourceMemo;
    // An entry's number plus one, 0 for an empty slot: the entry's key and value are the
    // dictionary's values 2n and 2n + 1, each read in one step, so that the index of a
    // page's thirty thousand graphics states takes a quarter of what two pointers would.
    struct Slot {
      uint32_t entry = 0;
    };
    void BuildIndex();

    PdfObject resources_;
    std::string_view category_;
    PdfObject entries_;
    std::optional<HeapVector<Slot>> slots_;
    // Every key was read: a name the index lacks is missing from the dictionary.
    bool complete_ = false;
  };

 private:
  // Accounted blocks, null until a category takes the place.
  Category* categories_[kKeptCategories] = {};
  size_t next_replaced_ = 0;
  uint64_t index_walks_ = 0;
};

}  // namespace scryva
