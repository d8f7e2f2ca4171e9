// minisign public-key and signature files as a server or a user could hand them over: the
// readers answer a value or an error, and what they accept writes back to text that reads
// as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "signature/format.h"

namespace {

using namespace nubo::signature;

bool same(const Signature& a, const Signature& b) {
  return a.algorithm == b.algorithm && a.keyId == b.keyId && a.signature == b.signature &&
         a.trustedComment == b.trustedComment && a.globalSignature == b.globalSignature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto key = readPublicKeyFile(text)) {
    const auto again = readPublicKeyFile(writePublicKeyFile(*key));
    if (!again || again->keyId != key->keyId || again->key != key->key) std::abort();
    if (keyIdText(key->keyId).empty()) std::abort();
  }

  if (const auto signature = readSignatureFile(text)) {
    const auto again = readSignatureFile(writeSignatureFile(*signature, "untrusted comment: again"));
    if (!again || !same(*again, *signature)) std::abort();
  }
  return 0;
}
