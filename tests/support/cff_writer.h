#pragma once
// A small writer of Compact Font Format data, for fixtures of the font tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scryva::testing {

using Bytes = std::vector<uint8_t>;

// DICT operands and operators.
Bytes DictInt(int32_t v);
// Always the five-byte form, so that offsets do not change the DICT's length.
Bytes DictInt32(int32_t v);
// A real from its text ("-2.5E-1"): digits, ".", "E", "E-", "-".
Bytes DictReal(const std::string& text);
Bytes DictOp(int op);
Bytes DictEscape(int op);

// Charstring operands (Type 2 encodings; 16.16 values through 255) and operators.
Bytes CsInt(int32_t v);
Bytes CsFixed(int32_t v16_16);
Bytes CsOp(int op);
Bytes CsEscape(int op);

// Concatenation.
Bytes Cat(std::initializer_list<Bytes> parts);

// An INDEX of the given entries, with the given offset size (0: the smallest that fits).
Bytes CffIndexBytes(const std::vector<Bytes>& entries, int off_size = 0);

struct CffGlyph {
  std::string name;  // name-keyed fonts: written as a custom string
  uint16_t cid = 0;  // CID-keyed fonts
  Bytes charstring;
};

struct CffFixture {
  std::vector<std::string> font_names = {"Test"};
  Bytes top_dict;      // extra Top DICT entries (FontBBox, FontMatrix, ...)
  Bytes private_dict;  // Private DICT entries other than Subrs
  bool has_private = true;
  std::vector<Bytes> local_subrs;
  std::vector<Bytes> global_subrs;
  std::vector<CffGlyph> glyphs;  // glyph 0 first (.notdef)
  int predefined_charset = -1;   // 0 to 2; -1 writes a format 0 charset from the glyphs
  std::optional<Bytes> charset_bytes;  // replaces the written charset (format byte first)
  int predefined_encoding = -1;  // 0 or 1; -1 writes none unless encoding_bytes is given
  std::optional<Bytes> encoding_bytes;
  // CID-keyed: ROS, FDArray with one font DICT per entry of fd_privates, FDSelect.
  bool cid_keyed = false;
  std::vector<Bytes> fd_privates;
  std::optional<Bytes> fd_select_bytes;  // default: format 3, every glyph in dict 0
  Bytes fd_top;  // extra entries of every FDArray font DICT
  // Wrapped as the "CFF " table of an "OTTO" sfnt at this offset (0: bare CFF).
  uint32_t sfnt_offset = 0;
  int charstrings_off_size = 0;
};

Bytes WriteCff(const CffFixture& fixture);

// A Type 1 font program (PFA: clear text, hexadecimal eexec section) over Type 1
// charstrings given unencrypted; `encoding` lists {code, glyph name} entries.
struct Type1Glyph {
  std::string name;
  Bytes charstring;
};
std::string WriteType1Font(const std::string& font_name, const std::vector<Type1Glyph>& glyphs,
                           const std::vector<Bytes>& subrs,
                           const std::vector<std::pair<int, std::string>>& encoding,
                           const std::string& private_extra = "");

// Type 1 charstring operands and operators.
Bytes T1Int(int32_t v);
Bytes T1Op(int op);
Bytes T1Escape(int op);

}  // namespace scryva::testing
