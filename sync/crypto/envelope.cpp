#include "envelope.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "random_bytes.h"

namespace nubo::sync::crypto {
namespace {

constexpr std::string_view kMagic = "NUBOSYNC";
constexpr std::uint8_t kFormatVersion = 1;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kHeaderSize = kMagic.size() + 1;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

void appendField(Bytes& out, std::string_view text) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(text.size() >> shift));
  out.insert(out.end(), text.begin(), text.end());
}

// Length-prefixed fields, so that no two places share an encoding ("ab" + "c" is not "a" + "bc").
Bytes associatedData(ByteView header, const EnvelopePlace& place) {
  Bytes out(header.begin(), header.end());
  appendField(out, place.accountId);
  appendField(out, place.deviceId);
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(place.number >> shift));
  return out;
}

int asInt(std::size_t size) { return static_cast<int>(size); }

}  // namespace

Bytes seal(const SyncKey& key, const EnvelopePlace& place, ByteView plaintext) {
  Bytes out(kMagic.begin(), kMagic.end());
  out.push_back(kFormatVersion);
  const Bytes nonce = randomBytes(kNonceSize);
  out.insert(out.end(), nonce.begin(), nonce.end());
  const Bytes aad = associatedData(ByteView(out.data(), kHeaderSize), place);

  const std::size_t cipherStart = out.size();
  out.resize(cipherStart + plaintext.size() + kTagSize);
  Cipher context(EVP_CIPHER_CTX_new());
  int written = 0;
  // GCM is a stream mode: the final step writes nothing, it only completes or checks the tag.
  std::uint8_t finalBlock[16];
  int finalWritten = 0;
  // Every step only fails when memory runs out or OpenSSL is broken; a file sealed wrongly
  // must never reach the server, so that stops the program.
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &written, aad.data(), asInt(aad.size())) != 1 ||
      (!plaintext.empty() &&
       EVP_EncryptUpdate(context.get(), out.data() + cipherStart, &written, plaintext.data(), asInt(plaintext.size())) != 1) ||
      EVP_EncryptFinal_ex(context.get(), finalBlock, &finalWritten) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + cipherStart + plaintext.size()) != 1) {
    std::abort();
  }
  return out;
}

std::expected<Bytes, EnvelopeError> open(const SyncKey& key, const EnvelopePlace& place, ByteView sealed) {
  if (sealed.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), sealed.begin())) {
    return std::unexpected(EnvelopeError{EnvelopeRefusal::NotOurs, "not a sync file of this program"});
  }
  if (sealed[kMagic.size()] != kFormatVersion) {
    return std::unexpected(EnvelopeError{EnvelopeRefusal::NewerFormat, "written by a newer version of the program"});
  }
  if (sealed.size() < kEnvelopeOverhead) {
    return std::unexpected(EnvelopeError{EnvelopeRefusal::Unauthentic, "cut short"});
  }
  const Bytes aad = associatedData(sealed.first(kHeaderSize), place);
  const std::uint8_t* nonce = sealed.data() + kHeaderSize;
  const ByteView cipherText = sealed.subspan(kHeaderSize + kNonceSize, sealed.size() - kEnvelopeOverhead);
  Bytes tag(sealed.end() - kTagSize, sealed.end());

  Bytes plain(cipherText.size());
  Cipher context(EVP_CIPHER_CTX_new());
  int written = 0;
  // GCM is a stream mode: the final step writes nothing, it only completes or checks the tag.
  std::uint8_t finalBlock[16];
  int finalWritten = 0;
  const bool authentic =
      context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &written, aad.data(), asInt(aad.size())) == 1 &&
      (cipherText.empty() ||
       EVP_DecryptUpdate(context.get(), plain.data(), &written, cipherText.data(), asInt(cipherText.size())) == 1) &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(context.get(), finalBlock, &finalWritten) == 1;
  ERR_clear_error();
  if (!authentic) {
    // Nothing decrypted from a file that fails its tag is kept.
    std::fill(plain.begin(), plain.end(), 0);
    return std::unexpected(EnvelopeError{EnvelopeRefusal::Unauthentic,
                                         "altered, cut short, moved from elsewhere, or locked with another passphrase"});
  }
  return plain;
}

}  // namespace nubo::sync::crypto
