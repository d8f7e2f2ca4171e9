/*
 * Hashes a byte string in one OpenSSL call, answering an error text when the call fails or yields
 * an unexpected length.
 */
#include "storage/sha384.h"

#include <openssl/evp.h>

namespace nubo::storage {

std::expected<Sha384Digest, std::string> sha384(std::string_view bytes) {
  Sha384Digest digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha384(), nullptr) != 1 ||
      size != digest.size()) {
    return std::unexpected(std::string("SHA-384 digest failed"));
  }
  return digest;
}

}  // namespace nubo::storage
