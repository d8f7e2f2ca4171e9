/*
 * Creates key pairs and signs data with them. signPrehashed makes two signatures with the same
 * seed: one over the BLAKE2b-512 digest of the data, and one that binds the trusted comment to the
 * first. Any failure ends the call with its error, so no partly filled key or signature is
 * returned.
 */
#include "signing.h"

#include "blake2b.h"

namespace nubo::signature {

std::expected<SecretKey, std::string> generateKey() {
  SecretKey key;
  if (auto ok = ed25519::randomBytes(key.seed); !ok) return std::unexpected(ok.error());
  // The id is drawn independently of the seed, so it cannot be recomputed from the key.
  if (auto ok = ed25519::randomBytes(key.keyId); !ok) return std::unexpected(ok.error());
  auto publicKey = ed25519::publicKeyOf(key.seed);
  if (!publicKey) return std::unexpected(publicKey.error());
  key.publicKey = *publicKey;
  return key;
}

PublicKey publicKeyOf(const SecretKey& key) { return PublicKey{key.keyId, key.publicKey}; }

std::expected<Signature, std::string> signPrehashed(const SecretKey& key, ByteView data, std::string trustedComment) {
  // The trusted comment is one line of the signature file.
  if (trustedComment.find_first_of("\r\n") != std::string::npos) {
    return std::unexpected("the trusted comment must be a single line");
  }
  auto signature = ed25519::sign(key.seed, blake2b512(data));
  if (!signature) return std::unexpected(signature.error());
  // The signed bytes are the 64 signature bytes followed directly by the comment, without its file
  // prefix; verify must rebuild exactly this sequence.
  Bytes global(signature->begin(), signature->end());
  global.insert(global.end(), trustedComment.begin(), trustedComment.end());
  auto globalSignature = ed25519::sign(key.seed, global);
  if (!globalSignature) return std::unexpected(globalSignature.error());
  return Signature{Algorithm::prehashed, key.keyId, *signature, std::move(trustedComment), *globalSignature};
}

}  // namespace nubo::signature
