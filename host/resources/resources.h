#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/resources/table.h"

namespace nubo::resources {

struct Resource {
  std::vector<std::uint8_t> bytes;
  std::string contentType;
};

// What the app's origin answers for `requestPath` (the URI's path, still percent-encoded):
// the entry the lookup picks, decompressed, with its content type. nullopt means not found.
// Stateless and safe to call from any thread; each call decompresses afresh, which for a
// handful of files requested once per page load costs less than keeping them in memory.
std::optional<Resource> get(const Table& table, std::string_view requestPath);

}  // namespace nubo::resources
