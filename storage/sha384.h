/*
 * Declares a function that turns bytes into a 48-byte digest or an error text.
 */
#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace nubo::storage {

using Sha384Digest = std::array<unsigned char, 48>;

std::expected<Sha384Digest, std::string> sha384(std::string_view bytes);

}  // namespace nubo::storage
