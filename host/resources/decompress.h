#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/resources/table.h"

namespace nubo::resources {

// The entry's original bytes; nullopt if its stream is corrupt or does not decompress to
// exactly the recorded size (only a broken build could produce such a table).
std::optional<std::vector<std::uint8_t>> decompress(const Entry& entry);

}  // namespace nubo::resources
