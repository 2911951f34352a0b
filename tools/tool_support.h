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

// Prints "error: DOMAIN CODE: what" on standard error; returns 1.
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

// The file at `path` (UTF-8) as a data source. Engine errors are thrown.
DataSourceHandle OpenFileSource(EngineContext& ctx, const std::string& path);

// Opens the file at `path` (UTF-8) as a document. Engine errors are thrown: call it in a
// try frame.
AccountedPtr<PdfDocument> OpenDocument(EngineContext& ctx, const std::string& path);

// The viewer's message when a password does not open a document.
inline constexpr char kWrongPasswordMessage[] = "Could not decrypt the document";
// Its message when no password can open it: a handler or a method the engine cannot read.
inline constexpr char kUnsupportedHandlerMessage[] = "Unsupported security handler";

// Opens the document and authenticates it with `password` (the empty password opens every
// document whose user password is empty). When it is not opened, `refusal` receives the
// message that says why and the error is thrown: runtime code 1 for a wrong password,
// code 5 for an unsupported handler (and whatever choosing the handler raised).
AccountedPtr<PdfDocument> OpenDocument(EngineContext& ctx, const std::string& path,
                                       const std::string& password, std::string& refusal);
// "what: refusal", or `what` alone when there is no refusal.
std::string WithRefusal(const std::string& what, const std::string& refusal);

// The value in PDF syntax on one line: names with #xx escapes, strings literal when they
// are printable text and in hex otherwise, reals with at most five fraction digits.
std::string WriteValueSyntax(const PdfValue& value);
// A 16.16 number as the shortest decimal that reads back as the same value ("612", "20.5").
std::string WriteFixed(Fixed value);

}  // namespace scryva::tool
