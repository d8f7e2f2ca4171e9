#pragma once

#include <optional>
#include <string>

// Order keys (the `position` of a task) compare as byte strings; a key is a head letter with
// base-62 digits and an optional fraction that never ends in "0". Two devices can give two
// siblings the same key; the merge keeps the first by id and moves the other just past it.
namespace nubo::sync {

// A valid key strictly after `lower` and, when given, strictly before `upper` (lower < upper).
// Only appends to `lower`, so the integer part stays as it is.
std::string keyJustAfter(const std::string& lower, const std::optional<std::string>& upper);

}  // namespace nubo::sync
