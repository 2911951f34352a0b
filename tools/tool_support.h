#pragma once
// What the subcommands of scryva-tool share: errors, arguments, opening a document,
// writing values in PDF syntax.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/accounted_memory.h"
#include "runtime/error_record.h"
#include "runtime/fixed.h"

namespace scryva::tool {

// "error: WHAT: WORDS (DOMAIN CODE)", without a line end: what failed, the error in words
// (ErrorWords), and the record a developer looks up.
std::string ErrorLine(const ErrorRecord& error, const std::string& what);
// Prints the error line of `what` on standard error; returns 1. A command that opens a
// document prints through its DocumentOpener, which names an open that failed.
int Fail(const ErrorRecord& error, const std::string& what);
// Prints the message and returns 2 (a usage error, not a failure of the engine).
int UsageError(const std::string& message);

// A document subcommand's arguments: the positional ones and an optional password
// ("--password P" or "--password=P", anywhere after the subcommand).
struct DocumentArguments {
  std::vector<std::string> positional;
  std::string password;
};
// Nothing when an option is unknown or a password is missing (a message is printed).
std::optional<DocumentArguments> ParseDocumentArguments(const std::vector<std::string>& arguments);

// Removes every `flag` from `arguments`; true when there was one.
bool TakeFlag(std::vector<std::string>& arguments, std::string_view flag);

// Reads a decimal object or generation number in 0..2147483647.
std::optional<int32_t> ParseObjectNumber(const std::string& text);

// The arguments "FILE [PAGE] [--password P] [SWITCH]" of a command about pages: PAGE is
// 1-based (0 when it is not given); `switch_name` (empty for none) is an option without value.
struct PageArguments {
  std::string file;
  std::string password;
  int32_t page = 0;
  bool switch_given = false;
};
// Nothing (with `usage` or another message printed) when they are malformed.
std::optional<PageArguments> ParsePageArguments(const std::vector<std::string>& arguments,
                                                std::string_view switch_name, const char* usage);

// The arguments "FILE NUM [GEN] [--password P]" of a command about one object.
struct ObjectArguments {
  std::string file;
  std::string number_text;
  std::string password;
  PdfReference reference;
  bool generation_given = false;
};
// Nothing (with the usage message `usage` or another one printed) when they are malformed.
std::optional<ObjectArguments> ParseObjectArguments(const std::vector<std::string>& arguments,
                                                    const char* usage);
// The object the arguments name: with GEN, that generation only (null otherwise); without
// it, whatever generation the object was stored with.
PdfObject LookUpObject(PdfDocument& document, const ObjectArguments& arguments);

// The page numbered `number` (1-based). A number past the last page of a document that has
// pages is the caller's mistake, not the file's damage: runtime code 1 (out of range), where
// the page tree says code 2.
PdfObject PageByNumber(EngineContext& ctx, PdfDocument& document, int32_t number);

// A UTF-8 path as the engine takes paths; a malformed sequence becomes U+FFFD, which names
// no file.
std::u16string PathToUtf16(std::string_view path);

// The file at `path` (UTF-8) as a data source. Engine errors are thrown.
DataSourceHandle OpenFileSource(EngineContext& ctx, const std::string& path);

// The value in PDF syntax on one line: names with #xx escapes, strings literal when they
// are printable text and in hex otherwise, reals with at most five fraction digits.
std::string WriteValueSyntax(const PdfValue& value);
// A 16.16 number as the shortest decimal that reads back as the same value ("612", "20.5").
std::string WriteFixed(Fixed value);

}  // namespace scryva::tool
