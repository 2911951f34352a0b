// scryva-tool stream FILE NUM [GEN] [--password P]: the decoded bytes of one stream on
// standard output, as they are decoded.
// scryva-tool stream FILE --each DIR [--password P]: one run for many streams of a file, whose
// "NUM GEN" lines come on standard input: each stream's bytes go to DIR/NUM-GEN, or its error
// line to DIR/NUM-GEN.error. A sweep over every stream of a corpus starts the tool once a file
// instead of once a stream.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kStreamUsage[] =
    "stream FILE NUM [GEN] [--password P] | stream FILE "
    "--each DIR [--password P]";

// Writes the decoded bytes of `object` to `out`; false when a write failed.
bool CopyStreamData(const PdfObject& object, std::FILE* out) {
  ProviderHandle provider = OpenStreamData(object);
  for (;;) {
    const BlockHandle block = provider->NextBlock();
    if (block->IsEmpty()) return true;
    if (std::fwrite(block->Data(), 1, block->Length(), out) != block->Length()) return false;
  }
}

// Decodes one listed stream of an open document into DIR/NUM-GEN; an error goes to
// DIR/NUM-GEN.error and leaves the other streams to be decoded.
void DecodeInto(EngineContext& ctx, PdfDocument& document, const PdfReference& reference,
                const std::string& directory, const std::string& file) {
  const std::string name =
      std::to_string(reference.number) + "-" + std::to_string(reference.generation);
  const std::string path = directory + "/" + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool write_failed = out == nullptr;
  std::optional<ErrorRecord> error;
  if (out != nullptr) {
    error =
        TryRun(ctx, [&] { write_failed = !CopyStreamData(document.GetObject(reference), out); });
    if (std::fclose(out) != 0) write_failed = true;
  }
  const std::string what = "the data of stream " + std::to_string(reference.number) + " of " + file;
  std::string line;
  if (error) {
    line = ErrorLine(*error, what) + "\n";
  } else if (write_failed) {
    line = ErrorLine(RuntimeError(kOutOfRange), "writing " + what) + "\n";
  }
  if (line.empty()) return;
  std::remove(path.c_str());
  if (std::FILE* note = std::fopen((path + ".error").c_str(), "wb")) {
    std::fputs(line.c_str(), note);
    std::fclose(note);
  }
}

int RunEach(EngineContext& ctx, const std::string& file, const std::string& password,
            const std::string& directory) {
  DocumentOpener opener(file, password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream fields(line);
      std::string number_text, generation_text;
      if (!(fields >> number_text >> generation_text)) continue;
      const std::optional<int32_t> number = ParseObjectNumber(number_text);
      const std::optional<int32_t> generation = ParseObjectNumber(generation_text);
      if (!number || !generation) continue;
      DecodeInto(ctx, *document, PdfReference{*number, *generation}, directory, file);
    }
  });
  if (error) return opener.Fail(*error, "opening " + file);
  return 0;
}

}  // namespace

int RunStream(EngineContext& ctx, const Arguments& arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] != "--each") continue;
    Arguments rest = arguments;
    const std::string directory = rest[i + 1];
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i),
               rest.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    const auto parsed = ParseDocumentArguments(rest);
    if (!parsed) return 2;
    if (parsed->positional.size() != 1) return UsageError(kStreamUsage);
    return RunEach(ctx, parsed->positional[0], parsed->password, directory);
  }
  const auto parsed = ParseObjectArguments(arguments, kStreamUsage);
  if (!parsed) return 2;
  const std::string what = "the data of stream " + parsed->number_text + " of " + parsed->file;
  bool write_failed = false;
  DocumentOpener opener(parsed->file, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    write_failed = !CopyStreamData(LookUpObject(*document, *parsed), stdout);
  });
  if (std::fflush(stdout) != 0) write_failed = true;
  if (error) return opener.Fail(*error, what);
  if (write_failed) return Fail(RuntimeError(kOutOfRange), "writing " + what);
  return 0;
}

}  // namespace scryva::tool
