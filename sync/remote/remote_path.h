#pragma once

#include <cstddef>
#include <string_view>

namespace nubo::sync::remote {

// The largest file a store reads: far above any batch, and small enough that a hostile server
// or a stray file in the folder cannot make the program swallow all memory.
inline constexpr std::size_t kMaxFileSize = 64u << 20;

// A path inside the store's root: parts separated by single '/', none empty, "." or "..".
// Stores refuse anything else, so no name can reach outside the root.
bool isInsideRoot(std::string_view path);

}  // namespace nubo::sync::remote
