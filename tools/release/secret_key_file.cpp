/*
 * Turns a signing key into the text of minisign's secret key file and back. Both directions work
 * on one fixed-size buffer: the writer fills in key and checksum, then encrypts that tail in place
 * if there is a password; the reader checks size and tags, undoes the encryption and then tests
 * the key. They share the offsets, the scrypt derivation and the XOR step, so changing one of
 * these affects both files written and files already in use.
 */
#include "secret_key_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include "signature/base64.h"
#include "signature/blake2b.h"

namespace nubo::release {
namespace {

using signature::Bytes;

// Layout of the decoded second line.
constexpr std::size_t kTagsSize = 6;  // signature algorithm, key derivation, checksum
constexpr std::size_t kSaltOffset = kTagsSize, kSaltSize = 32;
// The salt starts at 6, the limits at 38 and 46, and the key part at 54. With its 104 bytes the
// total is 158, the one size the reader accepts.
constexpr std::size_t kOpsOffset = kSaltOffset + kSaltSize, kMemOffset = kOpsOffset + 8;
constexpr std::size_t kKeyOffset = kMemOffset + 8;  // key id, secret key, checksum
constexpr std::size_t kKeyIdSize = 8, kSecretSize = 64, kChecksumSize = 32;
constexpr std::size_t kProtectedSize = kKeyIdSize + kSecretSize + kChecksumSize;
constexpr std::size_t kFileSize = kKeyOffset + kProtectedSize;

// Work for scrypt: 2^24 operations in 128 MiB. Strong enough for a key file kept offline and
// light enough for a release machine; the limits travel in the file, so minisign reads it.
constexpr std::uint64_t kOpsLimit = std::uint64_t{1} << 24;
constexpr std::uint64_t kMemLimit = std::uint64_t{1} << 27;

struct KdfFree {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
  void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

// Starts from the highest byte, p[7], so the machine's byte order does not matter: 0 0 0 1 0 0 0 0
// gives 2^24.
std::uint64_t loadLittleEndian(const std::uint8_t* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

void storeLittleEndian(std::uint8_t* p, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(value >> (8 * i));
}

// scrypt's N, r and p from minisign's operation and memory limits, chosen the way minisign's
// crypto library chooses them, so both derive the same stream from a password.
struct ScryptCost {
  std::uint64_t n;
  std::uint32_t r;
  std::uint32_t p;
};

// N is a power of two and r stays 8. If operations are the tighter limit, they set N and p stays
// 1; otherwise memory sets N and the spare operations go into p. The limits written here take the
// second way: 2^24 is not below 2^27 / 32 = 2^22, so maxN is 2^27 / 1024 = 2^17, N is 2^17, maxRp
// is 2^22 / 2^17 = 32 and p is 4.
ScryptCost scryptCost(std::uint64_t opsLimit, std::uint64_t memLimit) {
  opsLimit = std::max<std::uint64_t>(opsLimit, 32768);
  ScryptCost cost{0, 8, 1};
  std::uint64_t maxN = opsLimit < memLimit / 32 ? opsLimit / (cost.r * 4) : memLimit / (cost.r * 128);
  // The loop ends on the largest power of two not above maxN, when maxN is at least 2: 100 gives
  // 64.
  std::uint32_t log2N = 1;
  while (log2N < 63 && (std::uint64_t{1} << log2N) <= maxN / 2) ++log2N;
  cost.n = std::uint64_t{1} << log2N;
  if (!(opsLimit < memLimit / 32)) {
    std::uint64_t maxRp = std::min<std::uint64_t>((opsLimit / 4) / cost.n, 0x3fffffff);
    cost.p = static_cast<std::uint32_t>(maxRp / cost.r);
  }
  return cost;
}

std::expected<Bytes, std::string> scryptStream(const std::string& password, const std::uint8_t* salt,
                                               std::uint64_t opsLimit, std::uint64_t memLimit) {
  ScryptCost cost = scryptCost(opsLimit, memLimit);
  std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "SCRYPT", nullptr));
  std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
  std::uint64_t maxMemory = std::uint64_t{1} << 34;  // the file's limits decide the real use
  // The entries point at cost, maxMemory, the password and the salt, so these must all stay alive
  // until the derivation returns.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(password.data()), password.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt), kSaltSize),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &cost.n),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &cost.r),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &cost.p),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_MAXMEM, &maxMemory),
      OSSL_PARAM_construct_end(),
  };
  Bytes stream(kProtectedSize);
  // A failed fetch leaves ctx null too, so this test covers both.
  if (!ctx || EVP_KDF_derive(ctx.get(), stream.data(), stream.size(), params) != 1) {
    char text[256] = "unknown error";
    if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return std::unexpected(std::string("cannot derive the key from the password: ") + text);
  }
  return stream;
}

// Must see the plain values: the writer calls it before encrypting, the reader after decrypting.
// The salt and the limits are not covered.
Bytes checksum(const signature::SecretKey& key) {
  signature::Blake2b hash(kChecksumSize);
  const std::uint8_t tag[] = {'E', 'd'};
  hash.update(tag);
  hash.update(key.keyId);
  hash.update(key.seed);
  hash.update(key.publicKey);
  return hash.finish();
}

// XOR with the same stream undoes itself, so writer and reader share this step. The stored
// checksum is encrypted too, so a wrong password shows up as a mismatch.
void applyStream(Bytes& file, const Bytes& stream) {
  for (std::size_t i = 0; i < kProtectedSize; ++i) file[kKeyOffset + i] ^= stream[i];
}

}  // namespace

std::expected<std::string, std::string> writeSecretKeyFile(const signature::SecretKey& key,
                                                           const std::optional<std::string>& password) {
  // The zero fill matters: without a password the derivation tag stays zero, which the reader
  // takes to mean unencrypted.
  Bytes file(kFileSize, 0);
  std::memcpy(file.data(), "Ed", 2);
  std::memcpy(file.data() + 4, "B2", 2);
  std::uint8_t* p = file.data() + kKeyOffset;
  p = std::copy(key.keyId.begin(), key.keyId.end(), p);
  p = std::copy(key.seed.begin(), key.seed.end(), p);
  p = std::copy(key.publicKey.begin(), key.publicKey.end(), p);
  Bytes sum = checksum(key);
  std::copy(sum.begin(), sum.end(), p);
  if (password) {
    std::memcpy(file.data() + 2, "Sc", 2);
    if (auto salted = signature::ed25519::randomBytes({file.data() + kSaltOffset, kSaltSize}); !salted) {
      return std::unexpected(salted.error());
    }
    storeLittleEndian(file.data() + kOpsOffset, kOpsLimit);
    storeLittleEndian(file.data() + kMemOffset, kMemLimit);
    auto stream = scryptStream(*password, file.data() + kSaltOffset, kOpsLimit, kMemLimit);
    if (!stream) return std::unexpected(stream.error());
    applyStream(file, *stream);
  }
  std::string comment = password ? "minisign encrypted secret key" : "minisign secret key";
  return "untrusted comment: " + comment + "\n" + signature::encodeBase64(file) + "\n";
}

std::expected<signature::SecretKey, std::string> readSecretKeyFile(std::string_view text,
                                                                   const std::optional<std::string>& password) {
  std::size_t lineEnd = text.find('\n');
  std::string_view line = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);
  // Cutting at the first CR or LF accepts CRLF files and ignores later lines. Text without a line
  // break leaves this empty and fails the size check.
  line = line.substr(0, line.find_first_of("\r\n"));
  auto decoded = signature::decodeBase64(line);
  if (!decoded || decoded->size() != kFileSize) return std::unexpected("this is not a minisign secret key file");
  Bytes file = std::move(*decoded);
  if (std::memcmp(file.data(), "Ed", 2) != 0 || std::memcmp(file.data() + 4, "B2", 2) != 0) {
    return std::unexpected("this secret key uses an algorithm this tool does not know");
  }
  bool encrypted = std::memcmp(file.data() + 2, "Sc", 2) == 0;
  if (encrypted) {
    if (!password) return std::unexpected("this secret key is encrypted: give its password with --password-file");
    // The limits come from the file, not from the constants above, so keys written with other
    // limits still decrypt.
    auto stream = scryptStream(*password, file.data() + kSaltOffset, loadLittleEndian(file.data() + kOpsOffset),
                               loadLittleEndian(file.data() + kMemOffset));
    if (!stream) return std::unexpected(stream.error());
    applyStream(file, *stream);
  } else if (file[2] != 0 || file[3] != 0) {
    return std::unexpected("this secret key uses a key derivation this tool does not know");
  }
  signature::SecretKey key;
  const std::uint8_t* p = file.data() + kKeyOffset;
  std::copy_n(p, kKeyIdSize, key.keyId.begin());
  std::copy_n(p + kKeyIdSize, 32, key.seed.begin());
  std::copy_n(p + kKeyIdSize + 32, 32, key.publicKey.begin());
  const std::uint8_t* storedSum = p + kKeyIdSize + kSecretSize;
  Bytes sum = checksum(key);
  // minisign leaves the checksum of an unencrypted key zero.
  bool unchecked = !encrypted && std::all_of(storedSum, storedSum + kChecksumSize, [](std::uint8_t b) { return b == 0; });
  if (!unchecked && !std::equal(sum.begin(), sum.end(), storedSum)) {
    return std::unexpected(encrypted ? "wrong password for this secret key" : "the secret key file is damaged");
  }
  auto derived = signature::ed25519::publicKeyOf(key.seed);
  // Deriving the public key from the seed also catches a mismatched pair when a zero checksum was
  // skipped above.
  if (!derived || *derived != key.publicKey) return std::unexpected("the secret key file is damaged");
  return key;
}

}  // namespace nubo::release
