#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "bytes.h"
#include "sync_key.h"

// The encrypted form of everything a device writes to the server or folder: AES-256-GCM with a
// fresh random nonce per file.
//
//   "NUBOSYNC" | format version (1 byte) | nonce (12) | ciphertext | tag (16)
//
// The tag also covers the header and the file's place: the account, the device that wrote it
// and its number. A file copied from another account, renamed to another device or number, or
// replayed under a later number fails authentication exactly as a tampered or cut-short one does,
// so nothing from it is ever handed on.
namespace nubo::sync::crypto {

struct EnvelopePlace {
  std::string accountId;
  std::string deviceId;  // empty for the account's own check value
  std::uint64_t number = 0;
};

enum class EnvelopeRefusal {
  NotOurs,         // too short for a header, or another kind of file
  NewerFormat,     // written by a later version of the program
  Unauthentic,     // wrong key, altered, cut short, or from another place
};

struct EnvelopeError {
  EnvelopeRefusal refusal;
  std::string text;  // for people
};

inline constexpr std::size_t kEnvelopeOverhead = 8 + 1 + 12 + 16;

Bytes seal(const SyncKey& key, const EnvelopePlace& place, ByteView plaintext);

std::expected<Bytes, EnvelopeError> open(const SyncKey& key, const EnvelopePlace& place, ByteView sealed);

}  // namespace nubo::sync::crypto
