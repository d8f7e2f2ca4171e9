#pragma once

#include <expected>
#include <string_view>

#include "bridge/service.h"

namespace nubo::bridge {

// The arguments of a request as the page sends them: the JSON text of an object. Anything else
// is a malformed request, refused before any service sees it.
std::expected<Json, Failure> readRequestArguments(std::string_view text);

}  // namespace nubo::bridge
