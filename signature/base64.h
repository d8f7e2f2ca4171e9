#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bytes.h"

// Standard base64 with padding, the encoding of every minisign line and of the texts that
// carry whole key and signature files.
namespace nubo::signature {

std::string encodeBase64(ByteView bytes);

// Strict: the length must be a multiple of four and padding may only end the text.
std::expected<Bytes, std::string> decodeBase64(std::string_view text);

}  // namespace nubo::signature
