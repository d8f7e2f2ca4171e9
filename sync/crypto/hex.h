#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bytes.h"

namespace nubo::sync::crypto {

// Lower-case hex, the spelling of ids, salts and check values in names and the account file.
std::string toHex(ByteView bytes);
// Only lower-case hex of even length is accepted, so every value has exactly one spelling.
std::optional<Bytes> fromHex(std::string_view text);

}  // namespace nubo::sync::crypto
