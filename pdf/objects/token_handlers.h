#pragma once
// The handlers that keyword tries map bytes and keywords to. A content-stream trie may use
// any of them next to its own operator handlers; each value handler pushes one value onto
// the consumer's stack and answers the consumer's continue flag.

#include <cstdint>

namespace scryva {

class EngineContext;
class InputStream;
class OperandStack;
class TokenConsumer;

// Skip the byte at the cursor (white space, a stray delimiter) and go on.
bool SkipByteAndContinue(TokenConsumer& consumer);
// At white space: skip it and all that follows it at once, and go on. One step per run
// rather than per byte: content streams are about half white space.
bool SkipWhitespaceRun(TokenConsumer& consumer);
// Skip the byte at the cursor and the one after it ("> ", a stray ">>") and go on.
bool SkipTwoBytesAndContinue(TokenConsumer& consumer);
// Skip the byte at the cursor and end the scan (the "]" that closes an array).
bool SkipByteAndStop(TokenConsumer& consumer);
// Runtime code 2: a token that has no meaning where it occurs.
bool RejectToken(TokenConsumer& consumer);
// At "%": skip to and past the end of the line (LF, CR or CR LF) and go on; the end of the
// data ends the comment too.
bool SkipCommentToken(TokenConsumer& consumer);
// The keyword obj: the object number and generation below it are dropped. Runtime code 2
// unless the top two values are integers.
bool DropObjectHeader(TokenConsumer& consumer);
// The keyword R: the generation and the object number below it become a reference.
// Runtime code 2 unless the top two values are integers.
bool PushReferenceFromOperands(TokenConsumer& consumer);
// The keywords true, false and null.
bool PushTrueToken(TokenConsumer& consumer);
bool PushFalseToken(TokenConsumer& consumer);
bool PushNullToken(TokenConsumer& consumer);
// A keyword that is consumed with no effect (in content: endobj, d0, d1).
bool IgnoreKeyword(TokenConsumer& consumer);
// The keyword trailer: the byte after it is skipped too.
bool SkipByteAfterKeyword(TokenConsumer& consumer);

// At "+", "-", "." or a digit: a number (ReadNumberToken).
bool ReadNumberEntry(TokenConsumer& consumer);
// At "(": a literal string, unescaped and decrypted.
bool ReadLiteralStringToken(TokenConsumer& consumer);
// At "/": a name, "#xx" escapes resolved.
bool ReadNameToken(TokenConsumer& consumer);
// At "<": a hex string, or "<<" and a dictionary.
bool ReadAngleToken(TokenConsumer& consumer);
// After "<": the hex digits and the closing ">" (runtime code 2 when anything else ends
// the digits).
bool ReadHexStringToken(TokenConsumer& consumer);

// Bytes that call the consumer's operations.
bool StrayDelimiterToken(TokenConsumer& consumer);
bool GreaterThanToken(TokenConsumer& consumer);
bool OpenArrayToken(TokenConsumer& consumer);
bool CloseArrayToken(TokenConsumer& consumer);
bool ImageDataKeyword(TokenConsumer& consumer);
bool ReferenceKeyword(TokenConsumer& consumer);
// The keywords endobj and stream (consumed).
bool EndObjKeyword(TokenConsumer& consumer);
bool StreamKeyword(TokenConsumer& consumer);

// A number at the cursor onto `stack`: an optional sign, digits, an optional fraction. An
// integer beyond the 32-bit range is pushed as an out-of-range integer; a real keeps its
// first five fraction digits, truncated to 16.16, and saturates above 32767. The rest of
// the token (a second point, letters) is skipped. A sign or point without digits is 0.
void ReadNumberToken(EngineContext& ctx, InputStream& stream, OperandStack& stack);
// The next character of a literal string's body at `cursor` (which advances), or -1 at
// `end`: escapes decoded, CR and CR LF turned into LF, line continuations dropped.
int UnescapeStringChar(const uint8_t*& cursor, const uint8_t* end);

}  // namespace scryva
