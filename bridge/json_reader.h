#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bridge/service.h"

namespace nubo::bridge {

// Reads the JSON text the page writes with JSON.stringify. A JavaScript string may hold a lone
// UTF-16 surrogate (half of an emoji cut in two, say), which JSON.stringify writes as a
// \uD8xx escape that a strict reader refuses; here it reads as U+FFFD, as the web platform
// reads such a code unit wherever it turns text into UTF-8. Anything else that is not JSON
// fails with the reader's account of why.
std::expected<Json, std::string> readJson(std::string_view text);

}  // namespace nubo::bridge
