#include "runtime/pdf_doc_encoding.h"

#include <array>

namespace scryva {

namespace {

constexpr char16_t kUndefined = kReplacementCharacter;

constexpr std::array<char16_t, 256> BuildTable() {
  std::array<char16_t, 256> table{};
  // Latin-1 is the base: ASCII from 0x20 and the upper half from 0xA1.
  for (int code = 0; code < 256; ++code) table[code] = static_cast<char16_t>(code);
  for (int code = 0x00; code <= 0x17; ++code) table[code] = kUndefined;
  table[0x09] = u'\t';
  table[0x0A] = u'\n';
  table[0x0D] = u'\r';
  // The spacing accents.
  constexpr char16_t kAccents[8] = {
      0x02D8,  // breve
      0x02C7,  // caron
      0x02C6,  // circumflex
      0x02D9,  // dot above
      0x02DD,  // double acute
      0x02DB,  // ogonek
      0x02DA,  // ring above
      0x02DC,  // small tilde
  };
  for (int i = 0; i < 8; ++i) table[0x18 + i] = kAccents[i];
  table[0x7F] = kUndefined;
  constexpr char16_t kHigh[31] = {
      0x2022,  // 0x80 bullet
      0x2020,  // 0x81 dagger
      0x2021,  // 0x82 double dagger
      0x2026,  // 0x83 ellipsis
      0x2014,  // 0x84 em dash
      0x2013,  // 0x85 en dash
      0x0192,  // 0x86 florin
      0x2044,  // 0x87 fraction slash
      0x2039,  // 0x88 single left angle quote
      0x203A,  // 0x89 single right angle quote
      0x2212,  // 0x8A minus
      0x2030,  // 0x8B per mille
      0x201E,  // 0x8C double low quote
      0x201C,  // 0x8D left double quote
      0x201D,  // 0x8E right double quote
      0x2018,  // 0x8F left single quote
      0x2019,  // 0x90 right single quote
      0x201A,  // 0x91 single low quote
      0x2122,  // 0x92 trade mark
      0xFB01,  // 0x93 fi ligature
      0xFB02,  // 0x94 fl ligature
      0x0141,  // 0x95 L with stroke
      0x0152,  // 0x96 OE ligature
      0x0160,  // 0x97 S with caron
      0x0178,  // 0x98 Y with diaeresis
      0x017D,  // 0x99 Z with caron
      0x0131,  // 0x9A dotless i
      0x0142,  // 0x9B l with stroke
      0x0153,  // 0x9C oe ligature
      0x0161,  // 0x9D s with caron
      0x017E,  // 0x9E z with caron
  };
  for (int i = 0; i < 31; ++i) table[0x80 + i] = kHigh[i];
  table[0x9F] = kUndefined;
  table[0xA0] = 0x20AC;  // euro sign
  table[0xAD] = kUndefined;
  return table;
}

constexpr std::array<char16_t, 256> kPdfDocEncoding = BuildTable();

}  // namespace

char16_t PdfDocEncodingToUnicode(uint8_t byte) { return kPdfDocEncoding[byte]; }

}  // namespace scryva
