#pragma once

#include <cstdint>
#include <string>

namespace nubo::storage {

// One step of a database's schema, applied once and recorded in the migration ledger.
struct Migration {
  std::int64_t version = 0;
  std::string description;
  std::string sql;  // one or more statements separated by semicolons; its checksum covers every byte
};

}  // namespace nubo::storage
