#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace nubo::embed {

// One standard Brotli stream (RFC 7932) at the highest quality: the table is built once
// per release, so compression time does not matter and every byte saved is in the binary.
std::expected<std::vector<std::uint8_t>, std::string> compress(std::string_view bytes);

}  // namespace nubo::embed
