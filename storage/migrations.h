#pragma once

#include <string_view>
#include <vector>

#include "identity/identity.h"
#include "storage/migration.h"

namespace nubo::storage {

// The database the UI loads; the application's migrations are registered under this name.
inline constexpr std::string_view kAppDatabase = identity::kDatabase;

// The application's schema migrations, in version order. Their texts are the files in
// storage/migrations, built into the program byte for byte.
std::vector<Migration> appMigrations();

}  // namespace nubo::storage
