#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace nubo::sync {

// One column value as SQLite stores it: NULL, integer, real or text. Blobs never occur in the
// synced tables.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

}  // namespace nubo::sync
