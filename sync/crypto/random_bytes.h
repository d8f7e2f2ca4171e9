#pragma once

#include <cstddef>
#include <string>

#include "bytes.h"

namespace nubo::sync::crypto {

// Bytes from the operating system's cryptographic generator (through OpenSSL).
Bytes randomBytes(std::size_t count);

// `count` random bytes as lower-case hex: account ids, temporary names.
std::string randomHex(std::size_t count);

}  // namespace nubo::sync::crypto
