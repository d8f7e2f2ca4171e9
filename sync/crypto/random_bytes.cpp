#include "random_bytes.h"

#include <cstdlib>

#include <openssl/rand.h>

#include "hex.h"

namespace nubo::sync::crypto {

Bytes randomBytes(std::size_t count) {
  Bytes out(count);
  // Without randomness every nonce and salt would be predictable: nothing may go on.
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) std::abort();
  return out;
}

std::string randomHex(std::size_t count) { return toHex(randomBytes(count)); }

}  // namespace nubo::sync::crypto
