#pragma once
// The one forward pass over a Type 1 font file: bytes through the eexec decryption (binary or
// hexadecimal), a small push-back, and the tokens of its PostScript-like text.

#include <cstdint>
#include <string_view>

#include "pdf/io/data_source_stream.h"
#include "runtime/heap_vector.h"

namespace scryva {

class Arena;

// Token types; the numbering is fixed.
enum Type1TokenType : int32_t {
  kType1Integer = 0,
  kType1Real = 1,
  kType1LiteralName = 2,     // text without the slash
  kType1String = 3,          // "(...)", brackets included
  kType1HexString = 4,       // "<...>"
  kType1Ascii85String = 5,   // "<~...~>"
  kType1Dictionary = 6,      // "<<...>>"
  kType1Array = 7,           // "[...]"
  kType1Procedure = 8,       // "{...}"
  kType1ExecutableName = 9,
  kType1EndOfData = 10,
};

// The eexec key and its multipliers, and the charstring key, as published with the format.
inline constexpr uint16_t kEexecKey = 55665;
inline constexpr uint16_t kCharstringKey = 4330;
inline constexpr uint16_t kType1CipherMultiplier = 52845;
inline constexpr uint16_t kType1CipherAddend = 22719;

// One step of the Type 1 decryption: the plain byte of cipher byte c under key r, which moves on.
inline uint8_t Type1Decrypt(uint8_t c, uint16_t& r) {
  const uint8_t plain = static_cast<uint8_t>(c ^ (r >> 8));
  // Unsigned: the sum times the multiplier passes the int range for most keys.
  r = static_cast<uint16_t>(static_cast<uint32_t>(c + r) * kType1CipherMultiplier +
                            kType1CipherAddend);
  return plain;
}

class Type1Reader {
 public:
  Type1Reader(EngineContext& ctx, DataSourceHandle data);

  EngineContext& Context() const { return ctx_; }

  // The next character, decrypted while eexec is active; -1 at the end of the data.
  int ReadChar();
  // Eexec begins after the separator that follows "eexec": four bytes decide binary or
  // hexadecimal and are consumed as the random bytes.
  void StartEexec();
  void StopEexec() { eexec_active_ = false; }
  bool EexecActive() const { return eexec_active_; }
  bool EexecBinary() const { return eexec_binary_; }

  // Reads the next token; its text stays valid until the next call.
  Type1TokenType NextToken();
  Type1TokenType TokenType() const { return type_; }
  std::string_view TokenText() const { return {text_.Data(), text_.Size() - 1}; }
  bool IsExecutable(std::string_view name) const {
    return type_ == kType1ExecutableName && TokenText() == name;
  }

  // The n bytes of a binary string (after its RD operator and one separator), through the
  // charstring decryption unless len_iv is -1, stored on `arena` with 8 zero bytes after them
  // so that the interpreter may read a little past short data. Sets `stored` to the length
  // kept (0 when n is not above len_iv). Runtime code 2 when the data ends first.
  const uint8_t* ReadBinaryString(Arena& arena, uint32_t n, int32_t len_iv, uint32_t& stored);

 private:
  int ReadRawByte() {
    if (!stream_.EnsureData(false)) return -1;
    const uint8_t c = stream_.CurrentByte();
    stream_.Advance(1);
    return c;
  }
  int ReadHexCipherByte();
  void PushBack(int c);
  void AppendText(char c) { text_.PushBack(c); }
  void ReadBracketed(char open, char close);
  void ReadRun();

  EngineContext& ctx_;
  DataSourceStream stream_;
  bool eexec_active_ = false;
  bool eexec_binary_ = true;
  uint16_t key_ = 0;
  // Characters read (and decrypted) but not consumed, last in first out.
  uint8_t pushed_[4] = {};
  int32_t pushed_count_ = 0;
  Type1TokenType type_ = kType1EndOfData;
  // NUL-terminated.
  HeapVector<char> text_;
};

}  // namespace scryva
