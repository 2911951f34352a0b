#include "tools/tool_support.h"

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "document/page_tree.h"
#include "pdf/io/character_classes.h"
#include "pdf/io/file_data_source.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/engine_error.h"
#include "runtime/error_words.h"
#include "runtime/try_frame.h"

namespace scryva::tool {
namespace {

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD, which names no file.
std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    char32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool valid = extra >= 0 && lead < 0xF8 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = code << 6 | (next & 0x3F);
    }
    if (!valid || code > 0x10FFFF) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

// The shortest decimal that the lexer reads back as the same 16.16 value: it takes up to five
// fraction digits d (k of them) as (d x floor(2^32 / 10^k)) >> 16, truncated.
void WriteReal(Fixed real, std::string& out) {
  static constexpr uint64_t kScale[6] = {0, 429496729, 42949672, 4294967, 429496, 42949};
  static constexpr uint64_t kPower[6] = {1, 10, 100, 1000, 10000, 100000};
  const int64_t raw = real;
  // Any integer part above 32767 reads as the largest value.
  if (raw == kFixedMax || raw == -int64_t{kFixedMax}) {
    out += raw < 0 ? "-32768.0" : "32768.0";
    return;
  }
  const bool negative = raw < 0;
  const uint64_t magnitude = static_cast<uint64_t>(negative ? -raw : raw);
  const uint64_t whole = magnitude >> 16;
  const uint64_t fraction = magnitude & 0xFFFF;
  std::string digits;
  for (int k = 1; k <= 5 && fraction != 0 && digits.empty(); ++k) {
    const uint64_t nearest = (fraction * kPower[k] + 32768) >> 16;
    for (uint64_t d = nearest > 0 ? nearest - 1 : 0; d <= nearest + 1 && d < kPower[k]; ++d) {
      if (((d * kScale[k]) >> 16) == fraction) {
        digits = std::to_string(d);
        digits.insert(0, static_cast<size_t>(k) - digits.size(), '0');
        break;
      }
    }
  }
  if (fraction != 0 && digits.empty()) {
    // No five digits read back exactly: the nearest five.
    digits = std::to_string((fraction * 100000 + 32768) >> 16);
    digits.insert(0, 5 - digits.size(), '0');
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (negative && (whole != 0 || !digits.empty())) out += '-';
  out += std::to_string(whole);
  if (!digits.empty()) out += "." + digits;
}

void WriteString(std::string_view bytes, std::string& out) {
  bool text = true;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t') || byte > 0x7E) text = false;
  }
  char buffer[8];
  if (!text) {
    out += '<';
    for (char c : bytes) {
      std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
      out += buffer;
    }
    out += '>';
    return;
  }
  out += '(';
  for (char c : bytes) {
    switch (c) {
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c; break;
    }
  }
  out += ')';
}

void WriteName(std::string_view name, std::string& out) {
  out += '/';
  char buffer[8];
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E || byte == '#' ||
        (kCharacterClasses[byte] & kClassDelimiter) != 0) {
      std::snprintf(buffer, sizeof buffer, "#%02X", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
}

void WriteValue(const PdfValue& value, std::string& out) {
  switch (value.type) {
    case kValueNull:
      out += "null";
      break;
    case kValueBoolean:
      out += value.payload.integer != 0 ? "true" : "false";
      break;
    case kValueInteger:
      out += std::to_string(value.payload.integer);
      break;
    case kValueOverflowInteger:
      out += std::to_string(*value.payload.overflow);
      break;
    case kValueReal:
      WriteReal(value.payload.real, out);
      break;
    case kValueName:
      WriteName(value.payload.name->Text(), out);
      break;
    case kValueString:
      WriteString(value.payload.string->Text(), out);
      break;
    case kValueReference:
      out += std::to_string(value.payload.reference->number) + " " +
             std::to_string(value.payload.reference->generation) + " R";
      break;
    case kValueArray:
    case kValueDictionary: {
      const bool array = value.type == kValueArray;
      out += array ? "[" : "<<";
      bool first = true;
      for (const PdfValue& element : value.payload.container->values) {
        if (!first || !array) out += ' ';
        first = false;
        WriteValue(element, out);
      }
      out += array ? "]" : " >>";
      break;
    }
    default:
      out += "null";
      break;
  }
}

}  // namespace

std::string ErrorLine(const ErrorRecord& error, const std::string& what) {
  return "error: " + what + ": " + ErrorWords(error) + " (" + error.domain + " " +
         std::to_string(error.code) + ")";
}

int Fail(const ErrorRecord& error, const std::string& what) {
  std::fprintf(stderr, "%s\n", ErrorLine(error, what).c_str());
  return 1;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "scryva-tool: %s (run scryva-tool without arguments for help)\n",
               message.c_str());
  return 2;
}

std::optional<DocumentArguments> ParseDocumentArguments(const std::vector<std::string>& arguments) {
  DocumentArguments parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--password") {
      if (i + 1 == arguments.size()) {
        UsageError("--password needs a value");
        return std::nullopt;
      }
      parsed.password = arguments[++i];
    } else if (argument.rfind("--password=", 0) == 0) {
      parsed.password = argument.substr(11);
    } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
      UsageError("unknown option " + argument);
      return std::nullopt;
    } else {
      parsed.positional.push_back(argument);
    }
  }
  return parsed;
}

bool TakeFlag(std::vector<std::string>& arguments, std::string_view flag) {
  const auto kept = std::remove(arguments.begin(), arguments.end(), flag);
  const bool found = kept != arguments.end();
  arguments.erase(kept, arguments.end());
  return found;
}

std::optional<int32_t> ParseObjectNumber(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<PageArguments> ParsePageArguments(const std::vector<std::string>& arguments,
                                                std::string_view switch_name, const char* usage) {
  PageArguments result;
  std::vector<std::string> rest;
  for (const std::string& argument : arguments) {
    if (!switch_name.empty() && argument == switch_name) {
      result.switch_given = true;
    } else {
      rest.push_back(argument);
    }
  }
  const auto parsed = ParseDocumentArguments(rest);
  if (!parsed) return std::nullopt;
  if (parsed->positional.empty() || parsed->positional.size() > 2) {
    UsageError(usage);
    return std::nullopt;
  }
  result.file = parsed->positional[0];
  result.password = parsed->password;
  if (parsed->positional.size() == 2) {
    const auto number = ParseObjectNumber(parsed->positional[1]);
    if (!number || *number < 1) {
      UsageError(usage);
      return std::nullopt;
    }
    result.page = *number;
  }
  return result;
}

std::optional<ObjectArguments> ParseObjectArguments(const std::vector<std::string>& arguments,
                                                    const char* usage) {
  const auto parsed = ParseDocumentArguments(arguments);
  if (!parsed) return std::nullopt;
  const std::vector<std::string>& positional = parsed->positional;
  if (positional.size() < 2 || positional.size() > 3) {
    UsageError(usage);
    return std::nullopt;
  }
  const std::optional<int32_t> number = ParseObjectNumber(positional[1]);
  const std::optional<int32_t> generation =
      positional.size() == 3 ? ParseObjectNumber(positional[2]) : std::optional<int32_t>(0);
  if (!number || !generation) {
    UsageError("NUM and GEN are numbers from 0 to 2147483647");
    return std::nullopt;
  }
  return ObjectArguments{positional[0], positional[1], parsed->password,
                         PdfReference{*number, *generation}, positional.size() == 3};
}

PdfObject LookUpObject(PdfDocument& document, const ObjectArguments& arguments) {
  return arguments.generation_given
             ? document.GetObject(arguments.reference)
             : document.FetchObject(document.Context(), arguments.reference);
}

PdfObject PageByNumber(EngineContext& ctx, PdfDocument& document, int32_t number) {
  PdfObject page(ctx);
  const std::optional<ErrorRecord> error =
      TryRun(ctx, [&] { page = GetPageByIndex(document, number - 1); });
  if (!error) return page;
  // A document that counts no pages, or cannot count them, is damaged whatever was asked.
  int32_t count = 0;
  if (error->IsRuntime(kMalformed) && !TryRun(ctx, [&] { count = document.PageCount(); }) &&
      count > 0 && (number < 1 || number > count)) {
    ThrowRuntimeError(ctx, kOutOfRange);
  }
  ThrowError(ctx, *error);
}

std::u16string PathToUtf16(std::string_view path) { return Utf8ToUtf16(path); }

DataSourceHandle OpenFileSource(EngineContext& ctx, const std::string& path) {
  return MakeCounted<FileDataSource>(ctx, ctx, Utf8ToUtf16(path));
}

std::string WriteFixed(Fixed value) {
  std::string out;
  WriteReal(value, out);
  return out;
}

std::string WriteValueSyntax(const PdfValue& value) {
  std::string out;
  WriteValue(value, out);
  return out;
}

}  // namespace scryva::tool
