#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/service.h"

// Readers of a request's named arguments, shared by every service so that a missing or
// mistyped argument is told the same way whichever operation it was sent to:
// "invalid arguments: `name` must be a text", with FailureCode::invalidArgument.
//
// An argument that is absent or null counts as left out: the required readers refuse it, the
// optional ones answer nothing. `args` that are not an object have no arguments at all. Texts and
// members are read in place, so they live as long as `args`.
namespace nubo::bridge {

template <typename Value>
using Argument = std::expected<Value, Failure>;

Argument<std::string_view> requireString(const Json& args, std::string_view name);
Argument<std::optional<std::string_view>> optionalString(const Json& args, std::string_view name);
Argument<std::int64_t> requireInteger(const Json& args, std::string_view name);
Argument<std::optional<bool>> optionalBool(const Json& args, std::string_view name);
Argument<const Json*> optionalList(const Json& args, std::string_view name);    // nullptr when left out
Argument<const Json*> optionalObject(const Json& args, std::string_view name);  // nullptr when left out

}  // namespace nubo::bridge
