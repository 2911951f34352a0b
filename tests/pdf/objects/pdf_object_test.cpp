#include "pdf/objects/pdf_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "pdf/objects/object_cursors.h"
#include "pdf/objects/optional_object.h"
#include "tests/pdf/objects/object_table.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DescribeValue;
using testing::ObjectTable;
using testing::RunInEngine;

std::string Describe(const PdfObject& object) { return DescribeValue(object.Value()); }
std::string Describe(const OptionalObject& object) {
  return object ? Describe(object.Get()) : "empty";
}
std::string Describe(int32_t value) { return std::to_string(value); }
std::string Describe(bool value) { return value ? "true" : "false"; }
std::string Describe(size_t value) { return std::to_string(value); }
std::string Describe(std::string_view text) { return std::string(text); }

// The objects every accessor case can reach.
void AddObjects(ObjectTable& table) {
  table.Add(1, "5");
  table.Add(3, "(str)");
  table.Add(4, "<< /T 1 >>");
  table.Add(5, "[1 2]");
  table.Add(6, "7 0 R");  // a body that is itself a reference
  table.Add(7, "42");
  table.Add(8, "9", /*generation=*/1);
  table.Add(9, "90.0");
  table.Add(10, "null");
}

// The dictionary the key cases read, and the array the index cases read.
const char kDictionary[] =
    "<< /Int 5 /Real 90.0 /Big 40000 /Null null /Ref 1 0 R /RefFree 2 0 R /RefRef 6 0 R "
    "/RefGen 8 0 R /RefReal 9 0 R /Name /X /Str (s) /Dict << /A 1 >> /Arr [1] /Bool true "
    "/RefDict 4 0 R /RefNull 10 0 R /F 1 0 R /DecodeParms 4 0 R >>";
const char kArray[] = "[7 2.5 /N (s) << /K 1 >> 1 0 R null 4 0 R]";

struct AccessorCase {
  const char* name;
  std::function<std::string(const PdfObject& dictionary, const PdfObject& array)> call;
  std::string expected;  // a value described, "empty", or "error N"
};

std::ostream& operator<<(std::ostream& out, const AccessorCase& c) { return out << c.name; }

class AccessorContractTest : public ::testing::TestWithParam<AccessorCase> {};

TEST_P(AccessorContractTest, AnswersMissingKeysWrongTypesAndBadIndexesAsSpecified) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ObjectTable table;
  AddObjects(table);
  std::string result;
  auto error = testing::CaptureError(ctx, [&] {
    const PdfObject dictionary = table.Parse(ctx, kDictionary);
    const PdfObject array = table.Parse(ctx, kArray);
    result = GetParam().call(dictionary, array);
  });
  if (error) result = "error " + std::to_string(error->code);
  EXPECT_EQ(result, GetParam().expected);
}

#define CASE(call_expression, expected)                                                    \
  AccessorCase {                                                                           \
    #call_expression,                                                                      \
        [](const PdfObject& d, const PdfObject& a) {                                       \
          (void)d;                                                                         \
          (void)a;                                                                         \
          return Describe(call_expression);                                                \
        },                                                                                 \
        expected                                                                           \
  }

INSTANTIATE_TEST_SUITE_P(
    Accessors, AccessorContractTest,
    ::testing::Values(
        // Get: resolved one level; missing and null alike.
        CASE(d.Get("Int"), "5"), CASE(d.Get("Missing"), "null"), CASE(d.Get("Null"), "null"),
        CASE(d.Get("Ref"), "5"), CASE(d.Get("RefFree"), "null"), CASE(d.Get("RefRef"), "7 0 R"),
        CASE(d.Get("RefGen"), "null"), CASE(a.Get("Int"), "error 2"),
        CASE(d.GetUnresolved("Ref"), "1 0 R"), CASE(d.GetUnresolved("Missing"), "null"),
        // GetRequired.
        CASE(d.GetRequired("Ref"), "5"), CASE(d.GetRequired("Missing"), "error 2"),
        CASE(d.GetRequired("Null"), "error 2"), CASE(d.GetRequired("RefFree"), "error 2"),
        CASE(d.GetRequired("RefNull"), "error 2"),
        // Integers.
        CASE(d.GetInt("Int"), "5"), CASE(d.GetInt("Ref"), "5"), CASE(d.GetInt("Missing"), "error 2"),
        CASE(d.GetInt("Real"), "error 2"), CASE(d.GetInt("Null"), "error 2"),
        CASE(d.GetIntOr("Missing", 0), "0"), CASE(d.GetIntOr("Null", 3), "3"),
        CASE(d.GetIntOr("Real", 0), "error 2"), CASE(d.GetIntOr("RefReal", 0), "error 2"),
        CASE(d.GetIntOr("Int", 0), "5"), CASE(d.GetIntOr("RefFree", -1), "-1"),
        CASE(d.GetIntSaturated("Int"), "5"), CASE(d.GetIntSaturated("Missing"), "error 2"),
        // Image keys by their full names, or their inline abbreviations too.
        CASE(d.GetKnownKey(kImageKeyFilter, true), "5"),
        CASE(d.GetKnownKey(kImageKeyFilter, false), "null"),
        CASE(d.GetKnownKey(kImageKeyDecodeParms, false), "<</T 1>>"),
        CASE(a.GetKnownKey(kImageKeyFilter, false), "error 2"),
        // Booleans.
        CASE(d.GetBoolOr("Bool", false), "true"), CASE(d.GetBoolOr("Missing", true), "true"),
        CASE(d.GetBoolOr("Int", true), "error 2"),
        // Fixed: integers clamped to -32768..32767 first.
        CASE(d.GetFixed("Int"), "327680"), CASE(d.GetFixed("Real"), "5898240"),
        CASE(d.GetFixed("Big"), "2147418112"), CASE(d.GetFixed("Missing"), "error 2"),
        CASE(d.GetFixed("Name"), "error 2"), CASE(d.GetFixedOr("Missing", 7), "7"),
        CASE(d.GetFixedOr("Null", 7), "7"), CASE(d.GetFixedOr("Str", 7), "error 2"),
        // Typed entries.
        CASE(d.GetName("Name"), "/X"), CASE(d.GetName("Str"), "error 2"),
        CASE(d.GetName("Missing"), "error 2"), CASE(d.GetString("Str"), "<73>"),
        CASE(d.GetString("Name"), "error 2"), CASE(d.GetDictionary("RefDict"), "<</T 1>>"),
        CASE(d.GetDictionary("Arr"), "error 2"), CASE(d.GetDictionary("Missing"), "error 2"),
        CASE(d.GetArray("Arr"), "[1]"), CASE(d.GetArray("Dict"), "error 2"),
        CASE(d.GetArray("Null"), "error 2"),
        // Optional entries.
        CASE(d.GetOptionalDictionary("Dict"), "<</A 1>>"),
        CASE(d.GetOptionalDictionary("Missing"), "empty"),
        CASE(d.GetOptionalDictionary("Null"), "empty"),
        CASE(d.GetOptionalDictionary("RefFree"), "empty"),
        CASE(d.GetOptionalDictionary("Arr"), "error 2"),
        CASE(d.GetOptionalArray("Arr"), "[1]"), CASE(d.GetOptionalArray("Missing"), "empty"),
        CASE(d.GetOptionalArray("Int"), "error 2"), CASE(d.GetOptionalName("Name"), "/X"),
        CASE(d.GetOptionalName("Missing"), "empty"), CASE(d.GetOptionalName("Str"), "error 2"),
        CASE(d.GetOptionalInherited("Dict"), "<</A 1>>"),
        CASE(d.GetOptionalInherited("Missing"), "empty"),
        CASE(d.GetOptionalInherited("Int"), "error 2"),
        // References as stored.
        CASE(GetOptionalReferenceEntry(d, "Ref").has_value(), "true"),
        CASE(GetOptionalReferenceEntry(d, "RefGen")->generation, "0"),
        CASE(GetOptionalReferenceEntry(d, "Missing").has_value(), "false"),
        CASE(GetOptionalReferenceEntry(d, "Int").has_value(), "error 2"),
        // By index.
        CASE(a.At(0), "7"), CASE(a.At(5), "5"), CASE(a.At(7), "<</T 1>>"), CASE(a.At(8), "error 2"),
        CASE(a.At(-1), "error 2"), CASE(a.AtUnresolved(5), "1 0 R"), CASE(a.Count(), "8"),
        CASE(a.IntAt(0), "7"), CASE(a.IntAt(1), "error 2"), CASE(a.IntAt(5), "5"),
        CASE(a.FixedAt(1), "163839"), CASE(a.FixedAt(2), "error 2"), CASE(a.NameAt(2), "/N"),
        CASE(a.NameAt(3), "error 2"), CASE(a.StringAt(3), "<73>"), CASE(a.StringAt(6), "error 2"),
        CASE(a.DictionaryAt(4), "<</K 1>>"), CASE(a.DictionaryAt(7), "<</T 1>>"),
        CASE(a.DictionaryAt(0), "error 2"), CASE(d.At(0), "error 2"), CASE(d.Count(), "error 2"),
        // Typed views.
        CASE(d.AsDictionary().Get("Int"), "5"),
        CASE(d.AsArray(), "error 2"), CASE(a.AsArray().Count(), "8"), CASE(a.AsDictionary(), "error 2"),
        CASE(d.Get("Name").AsName(), "/X"), CASE(d.Get("Name").AsString(), "error 2"),
        CASE(d.Get("Str").AsString(), "<73>"), CASE(d.Get("Str").NameText(), "error 2")));

#undef CASE

class PdfObjectTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  testing::TestEngine engine;
  ObjectTable table;
};

// Inherited entries come from the nearest ancestor along Parent.
TEST_F(PdfObjectTest, InheritedEntriesComeFromTheNearestAncestor) {
  table.Add(1, "<< /Type /Pages /MediaBox [0 0 612 792] /Rotate 90 >>");
  table.Add(2, "<< /Type /Pages /Parent 1 0 R /Rotate 180 >>");
  RunInEngine(ctx(), [&] {
    const PdfObject page = table.Parse(ctx(), "<< /Type /Page /Parent 2 0 R >>");
    EXPECT_EQ(Describe(LookupInherited(page, "Rotate")), "180");
    EXPECT_EQ(Describe(LookupInherited(page, "MediaBox")), "[0 0 612 792]");
    EXPECT_EQ(Describe(LookupInherited(page, "Type")), "/Page");
    EXPECT_TRUE(LookupInherited(page, "CropBox").IsNull());
    EXPECT_RUNTIME_ERROR(ctx(), LookupInherited(table.Parse(ctx(), "[1]"), "A"), kMalformed);
  });
}

// A Parent that is not a dictionary passes nothing on: its value never stands in for the
// entry asked for.
TEST_F(PdfObjectTest, AParentThatIsNotADictionaryGivesNull) {
  table.Add(3, "[0 0 612 792]");
  RunInEngine(ctx(), [&] {
    for (const char* page : {"<< /Parent [0 0 612 792] >>", "<< /Parent 5 >>",
                             "<< /Parent 3 0 R >>", "<< /Parent /Pages >>"}) {
      EXPECT_TRUE(LookupInherited(table.Parse(ctx(), page), "MediaBox").IsNull()) << page;
    }
  });
}

// A Parent cycle ends with code 2 once 999 dictionaries have been looked at; a chain of
// 999 still finds its entry at the end.
TEST_F(PdfObjectTest, AParentCycleIsCode2AfterNineHundredNinetyNineDictionaries) {
  table.Add(1, "<< /Parent 1 0 R >>");
  for (int i = 100; i < 1098; ++i) {
    table.Add(i, "<< /Parent " + std::to_string(i + 1) + " 0 R >>");
  }
  table.Add(1098, "<< /MediaBox [1 2 3 4] >>");  // the 999th dictionary from 100
  table.Add(1099, "<< /MediaBox [5 6 7 8] >>");
  RunInEngine(ctx(), [&] {
    EXPECT_RUNTIME_ERROR(ctx(), LookupInherited(table.Parse(ctx(), "<< /Parent 1 0 R >>"), "MediaBox"),
                         kMalformed);
    EXPECT_EQ(Describe(LookupInherited(table.Parse(ctx(), "<< /Parent 101 0 R >>"), "MediaBox")),
              "[1 2 3 4]");
    table.Add(1098, "<< /Parent 1099 0 R >>");
    EXPECT_RUNTIME_ERROR(ctx(), LookupInherited(table.Parse(ctx(), "<< /Parent 101 0 R >>"), "MediaBox"),
                         kMalformed);
  });
}

TEST_F(PdfObjectTest, ObjectsKeepTheirValuesAliveAndCopiesShareThem) {
  RunInEngine(ctx(), [&] {
    PdfObject inner(ctx());
    {
      const PdfObject outer = table.Parse(ctx(), "<< /A << /B (deep) >> >>");
      inner = outer.Get("A");
    }
    // The outer handle is gone; the inner one still holds the loaded object.
    EXPECT_EQ(Describe(inner.Get("B")), "<64656570>");
    EXPECT_EQ(inner.Block()->ReferenceCount(), 1);
    PdfObject copy = inner;
    EXPECT_EQ(inner.Block()->ReferenceCount(), 2);
    PdfObject moved = std::move(copy);
    EXPECT_TRUE(copy.IsNull());  // NOLINT: a moved-from object is the null object
    EXPECT_EQ(inner.Block()->ReferenceCount(), 2);
    // Missing entries are the shared null, with no block.
    const PdfObject missing = inner.Get("Z");
    EXPECT_TRUE(missing.IsSharedNull());
    EXPECT_EQ(missing.Block(), nullptr);
  });
}

TEST_F(PdfObjectTest, CursorsWalkElementsAndEntries) {
  table.Add(1, "(one)");
  RunInEngine(ctx(), [&] {
    std::string seen;
    for (ArrayCursor cursor(table.Parse(ctx(), "[1 0 R /N [2]]")); !cursor.AtEnd(); ++cursor) {
      seen += Describe(cursor.Get()) + "|" + Describe(cursor.GetUnresolved()) + " ";
    }
    EXPECT_EQ(seen, "<6f6e65>|1 0 R /N|/N [2]|[2] ");

    const PdfObject dictionary = table.Parse(ctx(), "<< /A 1 /B 1 0 R /C null >>");
    DictCursor cursor(dictionary);
    const DictEntry b = cursor.EntryAt(1);
    EXPECT_EQ(b.key, "B");
    EXPECT_EQ(Describe(b.value), "<6f6e65>");
    EXPECT_EQ(Describe(cursor.ValueAt(3)), "1 0 R");
    EXPECT_RUNTIME_ERROR(ctx(), cursor.ValueAt(6), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), cursor.EntryAt(3), kMalformed);
    std::string keys;
    for (DictCursor walk(dictionary); !walk.AtEnd(); ++walk) keys += walk.GetEntry().key;
    EXPECT_EQ(keys, "ABC");

    DictCursor odd(table.Parse(ctx(), "<< /A 1 /B >>"));
    ++odd;
    EXPECT_RUNTIME_ERROR(ctx(), odd.GetEntry(), kMalformed);
    ++odd;
    EXPECT_TRUE(odd.AtEnd());
    DictCursor bad_key(table.Parse(ctx(), "<< 1 2 >>"));
    EXPECT_RUNTIME_ERROR(ctx(), bad_key.GetEntry(), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ArrayCursor{dictionary}, kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), DictCursor{table.Parse(ctx(), "[]")}, kMalformed);
  });
}

TEST_F(PdfObjectTest, AnOptionalObjectIsReplacedWhole) {
  RunInEngine(ctx(), [&] {
    OptionalObject holder;
    EXPECT_TRUE(holder.IsEmpty());
    holder.Emplace(table.Parse(ctx(), "/First"));
    holder.Emplace(table.Parse(ctx(), "/Second"));
    EXPECT_EQ(Describe(holder), "/Second");
    EXPECT_EQ(holder->Block()->ReferenceCount(), 1);
    holder.Reset();
    EXPECT_TRUE(holder.IsEmpty());
  });
}

TEST_F(PdfObjectTest, WithoutADocumentReferencesResolveToNull) {
  RunInEngine(ctx(), [&] {
    const PdfObject loose = PdfObject::FromLoaded(ctx(), testing::ParseText(ctx(), "<</R 1 0 R>>"), nullptr);
    EXPECT_TRUE(loose.Get("R").IsNull());
    EXPECT_EQ(Describe(loose.GetUnresolved("R")), "1 0 R");
  });
}

}  // namespace
}  // namespace scryva
