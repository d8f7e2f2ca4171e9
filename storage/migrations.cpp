/*
 * Builds the list of schema migrations from byte arrays compiled into the program.
 */
#include "storage/migrations.h"

#include <cstddef>
#include <string>

#include "storage/embedded_migrations.h"

namespace nubo::storage {
namespace {

// Copies all N bytes without looking for a terminator, so the string, and the checksum taken over
// it, covers the whole array.
template <std::size_t N>
std::string text(const char (&bytes)[N]) {
  return std::string(bytes, N);
}

}  // namespace

std::vector<Migration> appMigrations() {
  return {
      {1, "create tasks and tasks history tables", text(embedded::kMigration1)},
      {2, "insert default tasks", text(embedded::kMigration2)},
      {3, "drop tasks.done column", text(embedded::kMigration3)},
      {4, "create undo steps table", text(embedded::kMigration4)},
      {5, "create sync tables", text(embedded::kMigration5)},
  };
}

}  // namespace nubo::storage
