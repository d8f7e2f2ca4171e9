#pragma once

#include <string_view>

namespace nubo::storage {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Text that fails
// cannot cross the bridge as a JSON string.
bool isValidUtf8(std::string_view text);

}  // namespace nubo::storage
