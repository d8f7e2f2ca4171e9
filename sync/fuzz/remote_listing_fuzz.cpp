// The readers of what a server answers besides change files: the account file and a PROPFIND
// listing. Either gives a value or an error text, never crashes; a listing never names an
// entry that could leave the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sync/crypto/account_file.h"
#include "sync/remote/propfind_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto account = nubo::sync::crypto::parseAccountFile(text);
  if (account && (account->salt.size() != nubo::sync::crypto::kSaltSize || !nubo::sync::crypto::checkKdfParameters(account->kdf))) {
    std::abort();
  }
  const auto entries = nubo::sync::remote::parsePropfindListing(text, "/dav/nubo-sync/");
  if (entries) {
    for (const auto& entry : *entries) {
      if (entry.name.empty() || entry.name.find('/') != std::string::npos) std::abort();
    }
  }
  return 0;
}
