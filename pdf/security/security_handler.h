#pragma once
// The security handler of an opened document: whether a password was accepted, and the
// decryptor of each object read.

#include <cstdint>

#include "pdf/objects/pdf_value.h"

namespace scryva {

class Arena;
class EngineContext;
class ObjectDecryptor;

// A document holds one handler, chosen and built by SelectSecurityHandler; a later
// authentication replaces it.
class SecurityHandler {
 public:
  virtual ~SecurityHandler() = default;

  virtual bool IsAuthenticated() const = 0;
  // The permission word of the accepted password (-4: every permission). Nothing in the
  // engine consults it; it is there for the viewer to show.
  virtual int32_t Permissions() const = 0;
  // The decryptor of the object read with header `reference`, built on `arena` (the
  // object's own, so that it lives as long as the object); null when nothing needs to be
  // decrypted.
  virtual const ObjectDecryptor* MakeObjectDecryptor(const PdfReference& reference,
                                                     Arena& arena) const = 0;
};

// The handler of a document without an Encrypt dictionary.
class NoSecurityHandler final : public SecurityHandler {
 public:
  bool IsAuthenticated() const override { return true; }
  int32_t Permissions() const override { return -4; }
  const ObjectDecryptor* MakeObjectDecryptor(const PdfReference& /*reference*/,
                                             Arena& /*arena*/) const override {
    return nullptr;
  }
};

// The handler of a document encrypted by a handler or a method this engine cannot decrypt.
// It never authenticates, and asking it for a decryptor is runtime code 1.
class UnsupportedSecurityHandler final : public SecurityHandler {
 public:
  explicit UnsupportedSecurityHandler(EngineContext& ctx) : ctx_(ctx) {}
  bool IsAuthenticated() const override { return false; }
  int32_t Permissions() const override { return 0; }
  const ObjectDecryptor* MakeObjectDecryptor(const PdfReference& reference,
                                             Arena& arena) const override;

 private:
  EngineContext& ctx_;
};

}  // namespace scryva
