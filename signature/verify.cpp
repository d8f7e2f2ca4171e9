/*
 * Checks data against a minisign key and signature, starting from base64 texts or from parsed
 * structs. verifyBase64 decodes and parses the key completely before it looks at the signature, so
 * when both are bad the key's error is reported. verify then compares key ids, checks the
 * signature over the data or its digest, and last the global signature.
 */
#include "verify.h"

#include <fmt/format.h>

#include "base64.h"
#include "blake2b.h"

namespace nubo::signature {
namespace {

bool isUtf8(ByteView bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::uint8_t lead = bytes[i];
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    // The mask keeps the lead's payload bits, and each further byte adds six: E2 82 AC gives 0x2,
    // then 0x82, then 0x20AC.
    std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      point = point << 6 | (bytes[i + k] & 0x3F);
    }
    // Indexed by length, these are the smallest code points that need that many bytes. C0 80
    // decodes to 0, below 0x80, and is refused as overlong; surrogates and values above 0x10FFFF
    // fail as well.
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Both texts hold a whole file in base64; the file itself must be text.
std::expected<std::string, std::string> decodeFileText(std::string_view base64) {
  auto bytes = decodeBase64(base64);
  if (!bytes) return std::unexpected(bytes.error());
  if (!isUtf8(*bytes)) {
    return std::unexpected(fmt::format(
        "The signature {} could not be decoded: make sure it is valid base64 text. It must be the contents of the "
        "signature file made by the packaging step, given as a text.",
        base64));
  }
  return std::string(asText(*bytes));
}

}  // namespace

std::expected<void, std::string> verify(const PublicKey& key, const Signature& signature, ByteView data) {
  // Comparing ids first gives a mismatched key its own message; equal ids prove nothing yet, which
  // is why both signatures are still checked.
  if (key.keyId != signature.keyId) return std::unexpected(std::string(kDifferentKey));
  bool valid = signature.algorithm == Algorithm::prehashed
                   ? ed25519::verify(key.key, blake2b512(data), signature.signature)
                   : ed25519::verify(key.key, data, signature.signature);
  if (valid) {
    // Must match the bytes signPrehashed signs: the signature, then the comment without its
    // prefix.
    Bytes global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    valid = ed25519::verify(key.key, global, signature.globalSignature);
  }
  if (!valid) return std::unexpected(std::string(kVerificationFailed));
  return {};
}

std::expected<void, std::string> verifyBase64(ByteView data, std::string_view publicKeyBase64,
                                              std::string_view signatureBase64) {
  auto keyText = decodeFileText(publicKeyBase64);
  if (!keyText) return std::unexpected(keyText.error());
  auto key = readPublicKeyFile(*keyText);
  if (!key) return std::unexpected(key.error());
  auto signatureText = decodeFileText(signatureBase64);
  if (!signatureText) return std::unexpected(signatureText.error());
  auto signature = readSignatureFile(*signatureText);
  if (!signature) return std::unexpected(signature.error());
  return verify(*key, *signature, data);
}

}  // namespace nubo::signature
