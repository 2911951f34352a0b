#include "tests/support/type1_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace scryva::testing {

namespace {

constexpr uint16_t kEexec = 55665;
constexpr uint16_t kCharstring = 4330;

uint16_t Advance(uint16_t r, uint8_t c) { return static_cast<uint16_t>((c + r) * 52845u + 22719u); }

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
void Append(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
void Append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

Bytes EncryptCharstring(const Bytes& plain, int len_iv) {
  if (len_iv < 0) return plain;
  Bytes data(static_cast<size_t>(len_iv), 0);
  Append(data, plain);
  return EncryptType1(data, kCharstring);
}

std::string Hex(const Bytes& cipher) {
  std::string hex;
  char buffer[3];
  for (size_t i = 0; i < cipher.size(); ++i) {
    std::snprintf(buffer, sizeof(buffer), "%02x", cipher[i]);
    hex += buffer;
    if (i % 32 == 31) hex += '\n';
  }
  return hex;
}

// Where a run of digits followed by " RD " or " -| " ends at `i` (the first data byte), with
// its length; false otherwise.
bool BinaryStringAt(const Bytes& text, size_t i, size_t& length, size_t& head_start) {
  if (i < 5) return false;
  const char* tail = reinterpret_cast<const char*>(&text[i - 4]);
  if (std::memcmp(tail, " RD ", 4) != 0 && std::memcmp(tail, " -| ", 4) != 0) return false;
  size_t j = i - 4;
  while (j > 0 && text[j - 1] >= '0' && text[j - 1] <= '9') --j;
  if (j == i - 4 || j == 0 || (text[j - 1] != ' ' && text[j - 1] != '\n' && text[j - 1] != '\r')) {
    return false;
  }
  length = std::stoul(std::string(text.begin() + static_cast<long>(j), text.begin() + static_cast<long>(i - 4)));
  head_start = j;
  return true;
}

// Splits a binary-eexec font into its clear text (through "eexec" and one separator), the
// decrypted section (random bytes dropped) and the rest (the zeros and cleartomark).
bool SplitEexec(const Bytes& font, Bytes& clear, Bytes& plain) {
  const std::string marker = "currentfile eexec";
  const auto found = std::search(font.begin(), font.end(), marker.begin(), marker.end());
  if (found == font.end()) return false;
  size_t start = static_cast<size_t>(found - font.begin()) + marker.size();
  if (start < font.size() && font[start] == '\r') ++start;
  if (start < font.size() && font[start] == '\n') ++start;
  clear.assign(font.begin(), font.begin() + static_cast<long>(start));
  // The section ends where "closefile" decrypts; the trailer of zeros is not cipher text.
  Bytes decrypted = DecryptType1(Bytes(font.begin() + static_cast<long>(start), font.end()), kEexec);
  const std::string close = "closefile";
  const auto end = std::search(decrypted.begin(), decrypted.end(), close.begin(), close.end());
  if (end == decrypted.end() || decrypted.size() < 4) return false;
  plain.assign(decrypted.begin() + 4, end + static_cast<long>(close.size()));
  plain.push_back('\n');
  return true;
}

}  // namespace

Bytes EncryptType1(const Bytes& plain, uint16_t r) {
  Bytes out;
  for (uint8_t p : plain) {
    const uint8_t c = static_cast<uint8_t>(p ^ (r >> 8));
    r = Advance(r, c);
    out.push_back(c);
  }
  return out;
}

Bytes DecryptType1(const Bytes& cipher, uint16_t r) {
  Bytes out;
  for (uint8_t c : cipher) {
    out.push_back(static_cast<uint8_t>(c ^ (r >> 8)));
    r = Advance(r, c);
  }
  return out;
}

Bytes Type1BoxGlyph(int sbx, int width, int x, int y, int w, int h) {
  return Cat({T1Int(sbx), T1Int(width), T1Op(13), T1Int(x), T1Int(y), T1Op(21), T1Int(w), T1Op(6),
              T1Int(h), T1Op(7), T1Int(-w), T1Op(6), T1Op(9), T1Op(14)});
}

Bytes WriteType1(const Type1FontSpec& spec) {
  std::string clear = "%!PS-AdobeFont-1.0: TestFont 001.000\n%%Title: TestFont\n";
  clear += "12 dict begin\n/FontInfo 2 dict dup begin /FullName (Test Font) readonly def end readonly def\n";
  clear += "/FontName /TestFont def\n/PaintType 0 def\n/FontType " + spec.font_type + " def\n";
  clear += "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
  clear += "/FontBBox {-200 -300 1200 1000} readonly def\n";
  clear += spec.encoding + spec.clear_extra;
  clear += "currentdict end\ncurrentfile eexec" + spec.after_eexec;

  Bytes body;
  Append(body, "dup /Private 10 dict dup begin\n/" + spec.rd +
                   "{string currentfile exch readstring pop}executeonly def\n");
  Append(body, "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n");
  Append(body, "/MinFeature{16 16} def\n/password 5839 def\n");
  if (spec.write_len_iv) Append(body, "/lenIV " + std::to_string(spec.len_iv) + " def\n");
  Append(body, "/BlueValues [-15 0 700 715] def\n" + spec.private_extra);
  Append(body, "/Subrs " + (spec.subrs_count.empty() ? std::to_string(spec.subrs.size()) : spec.subrs_count) +
                   " array\n");
  for (size_t i = 0; i < spec.subrs.size(); ++i) {
    const Bytes enc = EncryptCharstring(spec.subrs[i], spec.len_iv);
    Append(body, "dup " + std::to_string(i) + " " + std::to_string(enc.size()) + " " + spec.rd + " ");
    Append(body, enc);
    Append(body, " " + spec.after_subr + "\n");
  }
  Append(body, "ND\n2 index /CharStrings " + std::to_string(spec.glyphs.size()) + " dict dup begin\n");
  Append(body, spec.charstrings_prefix);
  for (const Type1Entry& g : spec.glyphs) {
    const Bytes enc = EncryptCharstring(g.charstring, spec.len_iv);
    Append(body, "/" + g.name + " " + std::to_string(enc.size()) + " " + spec.rd + " ");
    Append(body, enc);
    Append(body, " " + spec.after_glyph + "\n");
  }
  Append(body, "end\n" + spec.after_charstrings + "end\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
               "mark currentfile closefile\n");

  // Four random bytes, chosen so that the cipher text starts with `cipher_head` if asked.
  Bytes plain = ToBytes("abcd");
  if (!spec.cipher_head.empty()) {
    uint16_t r = kEexec;
    for (size_t i = 0; i < 4; ++i) {
      const uint8_t c = static_cast<uint8_t>(spec.cipher_head[i]);
      plain[i] = static_cast<uint8_t>(c ^ (r >> 8));
      r = Advance(r, c);
    }
  }
  Append(plain, body);
  const Bytes cipher = EncryptType1(plain, kEexec);
  Bytes out = ToBytes(clear);
  if (spec.hex_eexec) {
    Append(out, Hex(cipher) + "\n");
  } else {
    Append(out, cipher);
    out.push_back('\n');
  }
  for (int i = 0; i < 8; ++i) Append(out, std::string(64, '0') + "\n");
  Append(out, "cleartomark\n");
  return out;
}

std::vector<Bytes> Type1BinaryStrings(const Bytes& font) {
  std::vector<Bytes> strings;
  Bytes clear, plain;
  if (!SplitEexec(font, clear, plain)) return strings;
  for (size_t i = 0; i < plain.size(); ++i) {
    size_t length = 0, head = 0;
    if (!BinaryStringAt(plain, i, length, head) || i + length > plain.size()) continue;
    const Bytes data(plain.begin() + static_cast<long>(i), plain.begin() + static_cast<long>(i + length));
    const Bytes decrypted = DecryptType1(data, kCharstring);
    strings.emplace_back(decrypted.begin() + std::min<size_t>(4, decrypted.size()), decrypted.end());
    i += length;
  }
  return strings;
}

Bytes ReencodeType1(const Bytes& font, bool hex, int len_iv) {
  Bytes clear, plain;
  if (!SplitEexec(font, clear, plain)) return {};
  Bytes body;
  size_t copied = 0;
  const std::string subrs = "/Subrs ";
  const auto subrs_at = std::search(plain.begin(), plain.end(), subrs.begin(), subrs.end());
  if (subrs_at == plain.end()) return {};
  const size_t subrs_pos = static_cast<size_t>(subrs_at - plain.begin());
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i == subrs_pos) {
      body.insert(body.end(), plain.begin() + static_cast<long>(copied), plain.begin() + static_cast<long>(i));
      Append(body, "/lenIV " + std::to_string(len_iv) + " def\n");
      copied = i;
    }
    size_t length = 0, head = 0;
    if (!BinaryStringAt(plain, i, length, head) || i + length > plain.size()) continue;
    const Bytes data(plain.begin() + static_cast<long>(i), plain.begin() + static_cast<long>(i + length));
    const Bytes decrypted = DecryptType1(data, kCharstring);
    const Bytes charstring(decrypted.begin() + std::min<size_t>(4, decrypted.size()), decrypted.end());
    const Bytes enc = EncryptCharstring(charstring, len_iv);
    body.insert(body.end(), plain.begin() + static_cast<long>(copied), plain.begin() + static_cast<long>(head));
    Append(body, std::to_string(enc.size()) + std::string(plain.begin() + static_cast<long>(i - 4),
                                                          plain.begin() + static_cast<long>(i)));
    Append(body, enc);
    copied = i + length;
    i = copied - 1;  // the loop's increment moves on to the first byte after the data
  }
  body.insert(body.end(), plain.begin() + static_cast<long>(copied), plain.end());
  Bytes section = ToBytes("abcd");
  Append(section, body);
  const Bytes cipher = EncryptType1(section, kEexec);
  Bytes out = clear;
  if (hex) {
    Append(out, Hex(cipher) + "\n");
  } else {
    Append(out, cipher);
  }
  for (int i = 0; i < 8; ++i) Append(out, std::string(64, '0') + "\n");
  Append(out, "cleartomark\n");
  return out;
}

}  // namespace scryva::testing
