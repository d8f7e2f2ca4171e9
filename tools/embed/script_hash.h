#pragma once

#include <expected>
#include <span>
#include <string>

#include "inputs.h"

namespace nubo::embed {

// The content-security-policy source for the page's script: a quote, "sha256-", the base64
// SHA-256 of the one script under /assets/ that /index.html references, and a closing quote.
std::expected<std::string, std::string> scriptHash(std::span<const InputFile> files);

}  // namespace nubo::embed
