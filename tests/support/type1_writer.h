#pragma once
// Type 1 font files for tests, every part adjustable: the clear text, the eexec section
// (binary or hexadecimal, with chosen cipher bytes up front), the Private entries, Subrs and
// CharStrings with their lenIV encryption, and the names written after each entry. Also the
// encryption itself and a re-encoder of real font files.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cff_writer.h"

namespace scryva::testing {

// The Type 1 encryption under key r (55665 for eexec, 4330 for charstrings) and its inverse.
Bytes EncryptType1(const Bytes& plain, uint16_t r);
Bytes DecryptType1(const Bytes& cipher, uint16_t r);

struct Type1Entry {
  std::string name;
  Bytes charstring;  // unencrypted
};

struct Type1FontSpec {
  std::string font_type = "1";
  // Everything of the clear text after FontMatrix and FontBBox.
  std::string encoding = "/Encoding StandardEncoding def\n";
  std::string clear_extra;
  bool hex_eexec = true;
  std::string after_eexec = "\n";  // what follows the name "eexec"
  // When not empty: the first four cipher bytes of a binary section, made so by choosing the
  // four random bytes.
  std::string cipher_head;
  int len_iv = 4;
  bool write_len_iv = false;
  std::string private_extra;
  std::string subrs_count;  // default: the number of subrs
  std::vector<Bytes> subrs;
  std::vector<Type1Entry> glyphs;
  std::string after_subr = "NP";
  std::string after_glyph = "ND";
  std::string rd = "RD";
  // Raw text put in the CharStrings dictionary before the entries, and after its end.
  std::string charstrings_prefix;
  std::string after_charstrings;
};

Bytes WriteType1(const Type1FontSpec& spec);

// A notdef-like glyph and a box glyph: hsbw, a closed rectangle, endchar.
Bytes Type1BoxGlyph(int sbx, int width, int x, int y, int w, int h);

// A real font file (binary eexec) rewritten with a hexadecimal eexec section when `hex`, and
// with every Subrs and CharStrings entry re-encrypted under `len_iv` (-1: stored plain); a
// /lenIV entry is put before /Subrs. Empty when the file is not a binary-eexec Type 1 file
// with lenIV 4.
Bytes ReencodeType1(const Bytes& font, bool hex, int len_iv);

// The decrypted charstrings (lenIV bytes dropped) of a file's eexec section in file order:
// every binary string after the Subrs and CharStrings' "n RD " and "n -| ".
std::vector<Bytes> Type1BinaryStrings(const Bytes& font);

}  // namespace scryva::testing
