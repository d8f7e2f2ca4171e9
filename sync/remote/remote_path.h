#pragma once

#include <string_view>

namespace nubo::sync::remote {

// A path inside the store's root: parts separated by single '/', none empty, "." or "..".
// Stores refuse anything else, so no name can reach outside the root.
bool isInsideRoot(std::string_view path);

}  // namespace nubo::sync::remote
