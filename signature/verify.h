#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bytes.h"
#include "format.h"

namespace nubo::signature {

inline constexpr std::string_view kDifferentKey = "The signature was created with a different key than the one provided";
inline constexpr std::string_view kVerificationFailed = "The signature verification failed";

// Checks `data` against a signature with the given key: same key id, the signature over the
// data (or its digest for "ED"), and the global signature over signature + trusted comment.
std::expected<void, std::string> verify(const PublicKey& key, const Signature& signature, ByteView data);

// The same from the texts a release carries: the base64 of a whole public key file and the
// base64 of a whole signature file. Errors are the texts the UI shows.
std::expected<void, std::string> verifyBase64(ByteView data, std::string_view publicKeyBase64,
                                              std::string_view signatureBase64);

}  // namespace nubo::signature
