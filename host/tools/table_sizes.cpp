// Prints what the embedded resource table carries: each entry's raw and compressed size.
#include <cstdio>

#include "host/resources/embedded_table.h"

int main() {
  const auto& table = nubo::resources::embeddedTable();
  std::size_t raw = 0, compressed = 0;
  std::printf("%-32s %10s %12s\n", "entry", "raw bytes", "compressed");
  for (const auto& entry : table.entries) {
    std::printf("%-32.*s %10zu %12zu\n", static_cast<int>(entry.path.size()), entry.path.data(), entry.rawSize,
                entry.compressed.size());
    raw += entry.rawSize;
    compressed += entry.compressed.size();
  }
  std::printf("%-32s %10zu %12zu\n", "total", raw, compressed);
}
