#include "tests/support/cff_writer.h"

#include <cstdio>
#include <stdexcept>

namespace scryva::testing {

Bytes DictInt(int32_t v) {
  if (v >= -107 && v <= 107) return {static_cast<uint8_t>(v + 139)};
  if (v >= 108 && v <= 1131) {
    const int w = v - 108;
    return {static_cast<uint8_t>(w / 256 + 247), static_cast<uint8_t>(w % 256)};
  }
  if (v >= -1131 && v <= -108) {
    const int w = -v - 108;
    return {static_cast<uint8_t>(w / 256 + 251), static_cast<uint8_t>(w % 256)};
  }
  if (v >= -32768 && v <= 32767) {
    return {28, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  }
  return DictInt32(v);
}

Bytes DictInt32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {29, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}

Bytes DictReal(const std::string& text) {
  std::vector<int> nibbles;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      nibbles.push_back(c - '0');
    } else if (c == '.') {
      nibbles.push_back(10);
    } else if (c == 'E' && i + 1 < text.size() && text[i + 1] == '-') {
      nibbles.push_back(12);
      ++i;
    } else if (c == 'E') {
      nibbles.push_back(11);
    } else if (c == '-') {
      nibbles.push_back(14);
    } else if (c == 'D') {  // the reserved nibble, for tests of its refusal
      nibbles.push_back(13);
    }
  }
  nibbles.push_back(15);
  if (nibbles.size() % 2 == 1) nibbles.push_back(15);
  Bytes out = {30};
  for (size_t i = 0; i < nibbles.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
  }
  return out;
}

Bytes DictOp(int op) { return {static_cast<uint8_t>(op)}; }
Bytes DictEscape(int op) { return {12, static_cast<uint8_t>(op)}; }

Bytes CsInt(int32_t v) {
  if (v >= -1131 && v <= 1131) return DictInt(v);
  return {28, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

Bytes CsFixed(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}

Bytes CsOp(int op) { return {static_cast<uint8_t>(op)}; }
Bytes CsEscape(int op) { return {12, static_cast<uint8_t>(op)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

namespace {

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void PutUInt(Bytes& out, uint32_t v, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void SetUInt(Bytes& out, size_t at, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
}

Bytes StringBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

Bytes CffIndexBytes(const std::vector<Bytes>& entries, int off_size) {
  Bytes out;
  PutUInt(out, static_cast<uint32_t>(entries.size()), 2);
  if (entries.empty()) return out;
  size_t total = 1;
  for (const Bytes& e : entries) total += e.size();
  if (off_size == 0) off_size = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
  out.push_back(static_cast<uint8_t>(off_size));
  uint32_t offset = 1;
  PutUInt(out, offset, off_size);
  for (const Bytes& e : entries) {
    offset += static_cast<uint32_t>(e.size());
    PutUInt(out, offset, off_size);
  }
  for (const Bytes& e : entries) Append(out, e);
  return out;
}

Bytes WriteCff(const CffFixture& fixture) {
  // Custom strings: the glyph names of a name-keyed font, from SID 391 on.
  std::vector<Bytes> strings;
  if (!fixture.cid_keyed) {
    for (size_t g = 1; g < fixture.glyphs.size(); ++g) strings.push_back(StringBytes(fixture.glyphs[g].name));
  }
  std::vector<Bytes> names;
  for (const std::string& n : fixture.font_names) names.push_back(StringBytes(n));
  std::vector<Bytes> charstrings;
  for (const CffGlyph& g : fixture.glyphs) charstrings.push_back(g.charstring);

  // Every offset in the Top DICT uses the five-byte form, so its length is known before the
  // offsets are.
  const auto top_dict = [&](uint32_t charset, uint32_t encoding, uint32_t charstrings_at,
                            uint32_t private_size, uint32_t private_at, uint32_t fd_array,
                            uint32_t fd_select) {
    Bytes d;
    if (fixture.cid_keyed) {
      // Registry and Ordering are the two custom strings of a CID-keyed font.
      Append(d, Cat({DictInt(391), DictInt(392), DictInt(0), DictEscape(30)}));
    }
    Append(d, fixture.top_dict);
    if (fixture.predefined_charset >= 0) {
      Append(d, Cat({DictInt(fixture.predefined_charset), DictOp(15)}));
    } else {
      Append(d, Cat({DictInt32(static_cast<int32_t>(charset)), DictOp(15)}));
    }
    if (fixture.predefined_encoding >= 0) {
      Append(d, Cat({DictInt(fixture.predefined_encoding), DictOp(16)}));
    } else if (fixture.encoding_bytes) {
      Append(d, Cat({DictInt32(static_cast<int32_t>(encoding)), DictOp(16)}));
    }
    Append(d, Cat({DictInt32(static_cast<int32_t>(charstrings_at)), DictOp(17)}));
    if (fixture.cid_keyed) {
      Append(d, Cat({DictInt32(static_cast<int32_t>(fd_array)), DictEscape(36)}));
      Append(d, Cat({DictInt32(static_cast<int32_t>(fd_select)), DictEscape(37)}));
    } else if (fixture.has_private) {
      Append(d, Cat({DictInt32(static_cast<int32_t>(private_size)), DictInt32(static_cast<int32_t>(private_at)), DictOp(18)}));
    }
    return d;
  };
  if (fixture.cid_keyed) {
    strings.push_back(StringBytes("Orvex"));
    strings.push_back(StringBytes("Identity"));
  }

  // A Private DICT with its Subrs INDEX right after it.
  const auto private_with_subrs = [&](const Bytes& entries, bool subrs) {
    Bytes d = entries;
    if (subrs) {
      const uint32_t size = static_cast<uint32_t>(d.size() + 6);
      Append(d, Cat({DictInt32(static_cast<int32_t>(size)), DictOp(19)}));
    }
    return d;
  };

  Bytes charset;
  if (fixture.charset_bytes) {
    charset = *fixture.charset_bytes;
  } else {
    charset.push_back(0);
    for (size_t g = 1; g < fixture.glyphs.size(); ++g) {
      PutUInt(charset, fixture.cid_keyed ? fixture.glyphs[g].cid : static_cast<uint32_t>(390 + g), 2);
    }
  }
  Bytes fd_select;
  if (fixture.cid_keyed) {
    if (fixture.fd_select_bytes) {
      fd_select = *fixture.fd_select_bytes;
    } else {
      fd_select = {3, 0, 1, 0, 0, 0};
      PutUInt(fd_select, static_cast<uint32_t>(fixture.glyphs.size()), 2);
    }
  }

  const Bytes header = {1, 0, 4, 4};
  const Bytes name_index = CffIndexBytes(names);
  const Bytes string_index = CffIndexBytes(strings);
  const Bytes global_index = CffIndexBytes(fixture.global_subrs);
  const Bytes charstrings_index = CffIndexBytes(charstrings, fixture.charstrings_off_size);
  const Bytes top_probe = top_dict(0, 0, 0, 0, 0, 0, 0);
  const size_t top_index_size = CffIndexBytes({top_probe}).size();

  uint32_t at = static_cast<uint32_t>(header.size() + name_index.size() + top_index_size +
                                      string_index.size() + global_index.size());
  const uint32_t charset_at = at;
  at += static_cast<uint32_t>(charset.size());
  const uint32_t encoding_at = at;
  if (fixture.encoding_bytes) at += static_cast<uint32_t>(fixture.encoding_bytes->size());
  const uint32_t charstrings_at = at;
  at += static_cast<uint32_t>(charstrings_index.size());

  Bytes tail;
  uint32_t private_at = 0, private_size = 0, fd_array_at = 0, fd_select_at = 0;
  if (!fixture.cid_keyed) {
    const Bytes priv = private_with_subrs(fixture.private_dict, !fixture.local_subrs.empty());
    private_at = at;
    private_size = static_cast<uint32_t>(priv.size());
    Append(tail, priv);
    if (!fixture.local_subrs.empty()) Append(tail, CffIndexBytes(fixture.local_subrs));
  } else {
    fd_select_at = at;
    Append(tail, fd_select);
    // The Private DICTs (with the local Subrs after the first) and then the FDArray.
    std::vector<std::pair<uint32_t, uint32_t>> privates;
    for (size_t i = 0; i < fixture.fd_privates.size(); ++i) {
      const bool subrs = i == 0 && !fixture.local_subrs.empty();
      const Bytes priv = private_with_subrs(fixture.fd_privates[i], subrs);
      privates.push_back({static_cast<uint32_t>(priv.size()), at + static_cast<uint32_t>(tail.size())});
      Append(tail, priv);
      if (subrs) Append(tail, CffIndexBytes(fixture.local_subrs));
    }
    std::vector<Bytes> fd_dicts;
    for (const auto& [size, offset] : privates) {
      fd_dicts.push_back(Cat({fixture.fd_top, DictInt32(static_cast<int32_t>(size)), DictInt32(static_cast<int32_t>(offset)), DictOp(18)}));
    }
    fd_array_at = at + static_cast<uint32_t>(tail.size());
    Append(tail, CffIndexBytes(fd_dicts));
  }

  const Bytes top = top_dict(charset_at, encoding_at, charstrings_at, private_size, private_at,
                             fd_array_at, fd_select_at);
  Bytes cff = header;
  Append(cff, name_index);
  Append(cff, CffIndexBytes({top}));
  if (cff.size() != header.size() + name_index.size() + top_index_size) {
    throw std::logic_error("Top DICT length changed");
  }
  Append(cff, string_index);
  Append(cff, global_index);
  Append(cff, charset);
  if (fixture.encoding_bytes) Append(cff, *fixture.encoding_bytes);
  Append(cff, charstrings_index);
  Append(cff, tail);
  if (fixture.sfnt_offset == 0) return cff;

  // An "OTTO" sfnt with one table record, the CFF data at sfnt_offset.
  Bytes sfnt = {'O', 'T', 'T', 'O', 0, 1, 0, 16, 0, 0, 0, 0};
  Append(sfnt, {'C', 'F', 'F', ' '});
  PutUInt(sfnt, 0, 4);
  PutUInt(sfnt, fixture.sfnt_offset, 4);
  PutUInt(sfnt, static_cast<uint32_t>(cff.size()), 4);
  sfnt.resize(fixture.sfnt_offset, 0);
  Append(sfnt, cff);
  (void)SetUInt;
  return sfnt;
}

Bytes T1Int(int32_t v) {
  if (v >= -1131 && v <= 1131) return DictInt(v);
  const uint32_t u = static_cast<uint32_t>(v);
  return {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}
Bytes T1Op(int op) { return {static_cast<uint8_t>(op)}; }
Bytes T1Escape(int op) { return {12, static_cast<uint8_t>(op)}; }

namespace {

// The Type 1 encryption: r is the key (55665 for eexec, 4330 for charstrings).
Bytes Encrypt(const Bytes& plain, uint16_t r) {
  Bytes out;
  for (uint8_t p : plain) {
    const uint8_t c = static_cast<uint8_t>(p ^ (r >> 8));
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string WriteType1Font(const std::string& font_name, const std::vector<Type1Glyph>& glyphs,
                           const std::vector<Bytes>& subrs,
                           const std::vector<std::pair<int, std::string>>& encoding,
                           const std::string& private_extra) {
  std::string clear = "%!PS-AdobeFont-1.0: " + font_name + " 001.000\n";
  clear += "11 dict begin\n/FontInfo 2 dict dup begin /FullName (" + font_name +
           ") readonly def end readonly def\n";
  clear += "/FontName /" + font_name + " def\n/PaintType 0 def\n/FontType 1 def\n";
  clear += "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
  clear += "/FontBBox {-200 -300 1200 1000} readonly def\n";
  clear += "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
  for (const auto& [code, name] : encoding) {
    clear += "dup " + std::to_string(code) + " /" + name + " put\n";
  }
  clear += "readonly def\ncurrentdict end\ncurrentfile eexec\n";

  const auto binary = [](const Bytes& plain) {
    Bytes data = {0, 0, 0, 0};
    data.insert(data.end(), plain.begin(), plain.end());
    return Encrypt(data, 4330);
  };
  std::string priv = "dup /Private 10 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n";
  priv += "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n";
  priv += "/MinFeature{16 16} def\n/password 5839 def\n/lenIV 4 def\n";
  priv += "/BlueValues [-15 0 700 715] def\n" + private_extra;
  priv += "/Subrs " + std::to_string(subrs.size()) + " array\n";
  Bytes body(priv.begin(), priv.end());
  for (size_t i = 0; i < subrs.size(); ++i) {
    const Bytes enc = binary(subrs[i]);
    const std::string head = "dup " + std::to_string(i) + " " + std::to_string(enc.size()) + " RD ";
    body.insert(body.end(), head.begin(), head.end());
    body.insert(body.end(), enc.begin(), enc.end());
    const std::string tail = " NP\n";
    body.insert(body.end(), tail.begin(), tail.end());
  }
  std::string mid = "ND\n2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n";
  body.insert(body.end(), mid.begin(), mid.end());
  for (const Type1Glyph& g : glyphs) {
    const Bytes enc = binary(g.charstring);
    const std::string head = "/" + g.name + " " + std::to_string(enc.size()) + " RD ";
    body.insert(body.end(), head.begin(), head.end());
    body.insert(body.end(), enc.begin(), enc.end());
    const std::string tail = " ND\n";
    body.insert(body.end(), tail.begin(), tail.end());
  }
  const std::string end = "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
  body.insert(body.end(), end.begin(), end.end());

  Bytes plain = {'a', 'b', 'c', 'd'};
  plain.insert(plain.end(), body.begin(), body.end());
  const Bytes cipher = Encrypt(plain, 55665);
  std::string hex;
  char buffer[3];
  for (size_t i = 0; i < cipher.size(); ++i) {
    std::snprintf(buffer, sizeof(buffer), "%02x", cipher[i]);
    hex += buffer;
    if (i % 32 == 31) hex += '\n';
  }
  std::string out = clear + hex + "\n";
  for (int i = 0; i < 8; ++i) out += "0000000000000000000000000000000000000000000000000000000000000000\n";
  out += "cleartomark\n";
  return out;
}

}  // namespace scryva::testing
